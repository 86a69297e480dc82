// Monsters walking into monster traps: who trips one, noticing and
// disarming, what each kind of load spends, and when the trap stays set.
#include "trap_fixture.h"

#include "monster/monster.h"
#include "monster/monster_race.h"
#include "object/object_flag_bits.h"
#include "object/tval.h"
#include "world/trap_kits.h"

#include <algorithm>

namespace {

// Lays a monster trap by hand on grid (5, 5), sends one monster into it through monster_hits_trap,
// and checks the messages, the trap record, the grid's feature and the objects left behind. A trap
// is a chain: the grid's special record holds the index of a kit object, and the kit's next_object
// names its load, so kit() and load() read the live state through that record. SetUp builds the
// object kinds and the monster; a test then adjusts what it needs, calls lay and fires. The race
// table and r_name are globals, which SetUp borrows and TearDown gives back.
class MonsterTraps : public TrapTest {
protected:
    player_type *p = nullptr;
    int bow_kit = 0, potion_kit = 0, scroll_kit = 0, device_kit = 0;
    int arrows = 0, potion = 0, scroll_erase = 0, scroll_dud = 0, rod = 0, wand = 0;
    int m = 0;
    // The race's name is an offset into this buffer: offset 0 is an empty string and offset 1
    // starts "orc", the name the expected messages carry.
    char race_names[8] = "\0orc";
    char *saved_r_name = nullptr;
    bool own_races = false;

    void TearDown() override
    {
        // r_name points into race_names, a member of this fixture, so it must be put back before
        // the object dies with the test.
        r_name = saved_r_name;
        // The table goes with the test: a later test of the program may
        // allocate r_info anew, which frees the old one.
        if (own_races)
            r_info = nullptr;
        TrapTest::TearDown();
    }

    void SetUp() override
    {
        TrapTest::SetUp();
        // Static storage starts zeroed and outlives a single test. Entry 1 is therefore reset
        // below, since an earlier test may have left flags in it.
        static monster_race_type races[MAX_R_IDX];
        if (!r_info) {
            r_info = races;
            own_races = true;
        }
        r_info[1] = monster_race_type();
        r_info[1].d_char = 'o';
        saved_r_name = r_name;
        r_name = race_names;
        r_info[1].name = 1;
        world_feature_flags[FEAT_MONSTER_TRAP] = FF_FLOOR;
        bow_kit = add_kind("Bow", TV_TRAPKIT, SV_TRAPKIT_BOW);
        potion_kit = add_kind("Tripwire Dart", TV_TRAPKIT, SV_TRAPKIT_POTION);
        scroll_kit = add_kind("Flask-Hurling", TV_TRAPKIT, SV_TRAPKIT_SCROLL);
        device_kit = add_kind("Discharge", TV_TRAPKIT, SV_TRAPKIT_DISCHARGE);
        arrows = add_kind("Arrow", TV_ARROW, 1);
        potion = add_kind("Small Beer", TV_POTION, 1);
        scroll_erase = add_kind("Banishing", TV_SCROLL, 10);
        scroll_dud = add_kind("Blank", TV_SCROLL, 60);
        rod = add_kind("Frost", TV_ROD, 23);
        // The charging time a fired rod takes on: the rod test reads 12 after a shot, and 6 once
        // the kind has TR4_CHEAPNESS.
        k_info[rod].pval = 12;
        wand = add_kind("Nothing", TV_WAND, 40);
        draw({"***",
              "***",
              "***"},
             4, 4);
        p = place("Trapper", 6, 6);
        p->id = 77;
        update(p);
        m = add_monster(here, 5, 5);
        monster_list[m].hp = monster_list[m].max_hp = 50;
        monster_list[m].level = 10;
        cave[5][5].occupant = (int16_t)m;
        p->mon_vis[m] = 1;
    }

    // Sets a monster trap by hand on (5, 5): the kit, its load of `number`
    // objects, the setter's skill.
    void lay(int kit_kind, int load_kind, int number, int skill = 0)
    {
        // The grid may still hold the trap of the round before, so its record goes first; this
        // lets loops call lay again and again on the same grid.
        if (grid_special_type *r = monster_trap())
            remove_grid_special(&cave[5][5], r);
        grid_special_type *r = add_grid_special(&cave[5][5], SPECIAL_MONSTER_TRAP);
        ASSERT_NE(r, nullptr);
        int load = 0;
        if (load_kind) {
            // The load is made before the kit, because the kit has to store its index. With
            // load_kind 0 the index stays 0, which stands for no load.
            load = pop_object_slot();
            prepare_object(&o_list[load], load_kind);
            o_list[load].number = (uint8_t)number;
            hold(load);
        }
        int kit = pop_object_slot();
        prepare_object(&o_list[kit], kit_kind);
        hold(kit);
        o_list[kit].next_object = (uint16_t)load;
        o_list[kit].owner = p->id;
        o_list[kit].ac = 100;   // out of reach of any disarming
        // The kit's index is split over two bytes, low one first, and kit() joins them again:
        // index 300 is stored as 44 and 1, and 44 | (1 << 8) gives 300.
        r->data.bytes[0] = (uint8_t)(kit & 0xFF);
        r->data.bytes[1] = (uint8_t)(kit >> 8);
        r->data.bytes[2] = (uint8_t)skill;
        // The feature that comes back when the trap goes; tests expect FEAT_FLOOR on the grid
        // after a firing or a disarming has removed the trap.
        r->data.bytes[3] = FEAT_FLOOR;
        set_grid_feature(cave, 5, 5, FEAT_MONSTER_TRAP);
    }

    // Marks object i as held by the trap instead of lying on the grid: its row is stored as the
    // complement, so (uint8_t)~5 gives 250, while level and column stay true.
    void hold(int i)
    {
        o_list[i].wpos = here;
        o_list[i].iy = (uint8_t)~5;
        o_list[i].ix = 5;
    }

    grid_special_type *monster_trap() { return find_grid_special(&cave[5][5], SPECIAL_MONSTER_TRAP); }
    // Call this and load() only while the trap stands: both go through monster_trap() without a
    // check, and that is null once the trap is gone.
    object_type *kit() { return &o_list[monster_trap()->data.bytes[0] | (monster_trap()->data.bytes[1] << 8)]; }
    object_type *load() { return &o_list[kit()->next_object]; }

    // The tvals lying on the floor around the trap, sorted.
    std::vector<int> floor_tvals()
    {
        std::vector<int> out;
        // Two grids on each side are searched because the pieces may come to rest beside the trap.
        // A stack gives one entry whatever its number, and sorting makes the result independent of
        // where things fell.
        for (int y = 3; y <= 7; y++)
            for (int x = 3; x <= 7; x++)
                for (int i : pile(y, x))
                    out.push_back(o_list[i].tval);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(MonsterTraps, OnlyTheMonstersTheKitIsMadeForTripIt)
{
    struct trip_case {
        const char *name;
        uint32_t race2, race3, kit2;
        bool fires;
    } cases[] = {
        {"a plain monster", 0, 0, 0, true},
        {"a wall-passer", RF2_PASS_WALL, 0, 0, false},
        {"a wall-passer and a ghost-killing kit", RF2_PASS_WALL, 0, TRAP2_KILL_GHOST, true},
        {"an orc and a dragon kit", 0, RF3_ORC, TRAP2_ONLY_DRAGON, false},
        {"a dragon and a dragon kit", 0, RF3_DRAGON, TRAP2_ONLY_DRAGON, true},
        {"an evil undead and a demon-or-evil kit", 0, RF3_UNDEAD | RF3_EVIL,
         TRAP2_ONLY_DEMON | TRAP2_ONLY_EVIL, true},
        {"an animal and an undead kit", 0, RF3_ANIMAL, TRAP2_ONLY_UNDEAD, false},
    };
    for (const trip_case &k : cases) {
        SCOPED_TRACE(k.name);
        r_info[1].flags2 = k.race2;
        r_info[1].flags3 = k.race3;
        k_info[potion_kit].flags2 = k.kit2;
        lay(potion_kit, potion, 3);
        packet_capture cap;
        // False means the monster is still there, whether or not the trap fired; the erasing
        // scroll further down is the case that returns true.
        EXPECT_FALSE(monster_hits_trap(m));
        if (k.fires) {
            EXPECT_EQ(parse_sent(cap.bytes()).messages,
                      (std::vector<std::string>{"The orc sets off a trap!",
                                                "The orc is hit by fumes."}));
            EXPECT_EQ(monster_trap(), nullptr);   // a plain kit goes after firing
        } else {
            EXPECT_TRUE(parse_sent(cap.bytes()).messages.empty());
            // Fatal on failure, since load() on the next line goes through the trap record.
            ASSERT_NE(monster_trap(), nullptr);
            EXPECT_EQ(load()->number, 3);
        }
        // A kit that goes after firing is left on the floor, so the area is swept before the next
        // case.
        for (int y = 3; y <= 7; y++)
            for (int x = 3; x <= 7; x++)
                delete_grid_objects(&here, y, x, false);
    }
}

TEST_F(MonsterTraps, DarknessHidesATrapFromMonstersWithoutLight)
{
    // Skill 100 makes d = 150; level 20 gives d - L + 150 = 280 on a lit
    // grid, noticed on draws above 280, and 300 in the dark: never.
    monster_list[m].level = 20;
    // Lays the trap 300 times under the given light and race flags and returns how often the
    // monster noticed and disarmed it. Noticing is rare with these numbers, so one laying would
    // prove little.
    auto count = [&](uint32_t glow, uint32_t race9, uint32_t race2) {
        cave[5][5].info = (uint16_t)((cave[5][5].info & ~CELL_GLOW) | glow);
        r_info[1].flags9 = race9;
        r_info[1].flags2 = race2;
        int n = 0;
        // The fixed seed makes each count repeatable. It is set outside the loop so that the draws
        // run on from one laying to the next; inside, all 300 would see the same draw.
        rand_quick_guard g(7);
        for (int i = 0; i < 300; i++) {
            lay(potion_kit, potion, 3, 100);
            kit()->ac = -200;   // whoever notices it disarms it
            packet_capture cap;
            monster_hits_trap(m);
            std::vector<std::string> told = parse_sent(cap.bytes()).messages;
            // Only the first message tells the outcome, and the test for an empty list must come
            // before told[0] is read.
            n += !told.empty() && told[0] == "The orc disarms a trap!";
            for (int y = 3; y <= 7; y++)
                for (int x = 3; x <= 7; x++)
                    delete_grid_objects(&here, y, x, false);
        }
        return n;
    };
    EXPECT_GT(count(CELL_GLOW, 0, 0), 0);
    EXPECT_EQ(count(0, 0, 0), 0);
    EXPECT_GT(count(0, RF9_HAS_LITE, 0), 0);
    // A stupid monster's cleverness of level - 150 keeps it from noticing
    // even on a lit grid.
    monster_list[m].level = 10;
    // Worked through, the cleverness is 10 - 150 = -140, so the bound is 150 + 140 + 150 = 440,
    // well past the 300 that already means never.
    EXPECT_EQ(count(CELL_GLOW, 0, RF2_STUPID), 0);
}

TEST_F(MonsterTraps, ADisarmedTrapComesApartAndKeepsItsLoad)
{
    lay(potion_kit, potion, 3);
    kit()->ac = -200;
    monster_list[m].level = 200;   // notices whatever the draw
    packet_capture cap;
    EXPECT_FALSE(monster_hits_trap(m));
    EXPECT_EQ(parse_sent(cap.bytes()).messages,
              std::vector<std::string>{"The orc disarms a trap!"});
    EXPECT_EQ(monster_trap(), nullptr);
    EXPECT_EQ(cave[5][5].feature, FEAT_FLOOR);
    EXPECT_EQ(floor_tvals(), (std::vector<int>{TV_TRAPKIT, TV_POTION}));
    int potions = 0;
    // floor_tvals does not tell how many potions a stack holds, so the numbers are summed; the
    // load of 3 must come back whole even if it is split between grids.
    for (int y = 3; y <= 7; y++)
        for (int x = 3; x <= 7; x++)
            for (int i : pile(y, x))
                if (o_list[i].tval == TV_POTION)
                    potions += o_list[i].number;
    EXPECT_EQ(potions, 3);
}

TEST_F(MonsterTraps, WhatEachFiringSpendsAndWhetherTheTrapStays)
{
    struct spend_case {
        const char *name;
        uint32_t kit2, kit3;
        // Rows without TR3_XTRA_SHOTS keep this at 0, so the one formula pval + 1 gives the
        // expected shots for the whole table.
        int kit_pval;
        int number;
        bool stays;
        int left;   // load left in the trap when it stays
    } cases[] = {
        {"a plain kit fires once and goes", 0, 0, 0, 5, false, 0},
        {"an automatic kit fires once and stays", TRAP2_AUTOMATIC_99, 0, 0, 5, true, 4},
        {"extra shots fire pval + 1 times", TRAP2_AUTOMATIC_99, TR3_XTRA_SHOTS, 2, 5, true, 2},
        {"the shots stop with the load", TRAP2_AUTOMATIC_99, TR3_XTRA_SHOTS, 4, 2, false, 0},
    };
    for (const spend_case &k : cases) {
        SCOPED_TRACE(k.name);
        k_info[potion_kit].flags2 = k.kit2;
        k_info[potion_kit].flags3 = k.kit3;
        lay(potion_kit, potion, k.number);
        kit()->pval = k.kit_pval;
        packet_capture cap;
        EXPECT_FALSE(monster_hits_trap(m));
        int fumes = 0;
        for (const std::string &s : parse_sent(cap.bytes()).messages)
            fumes += s == "The orc is hit by fumes.";
        // Both the load and pval + 1 bound the shots. Five potions with pval 2 give min(5, 3) = 3
        // fumes and leave 2; two potions with pval 4 give min(2, 5) = 2 and leave none, so even
        // the automatic kit goes.
        EXPECT_EQ(fumes, std::min(k.number, k.kit_pval + 1));
        if (k.stays) {
            ASSERT_NE(monster_trap(), nullptr);
            EXPECT_EQ(load()->number, k.left);
            EXPECT_EQ(cave[5][5].feature, FEAT_MONSTER_TRAP);
        } else {
            EXPECT_EQ(monster_trap(), nullptr);
            EXPECT_EQ(cave[5][5].feature, FEAT_FLOOR);
        }
        for (int y = 3; y <= 7; y++)
            for (int x = 3; x <= 7; x++)
                delete_grid_objects(&here, y, x, false);
    }
}

TEST_F(MonsterTraps, MissilesAreSpentOneAShotUnlessTheyAreArtifacts)
{
    // Without this flag the kit would go after its first shot, and the second firing below would
    // find no trap.
    k_info[bow_kit].flags2 = TRAP2_AUTOMATIC_99;
    lay(bow_kit, arrows, 10);
    EXPECT_FALSE(monster_hits_trap(m));
    ASSERT_NE(monster_trap(), nullptr);
    EXPECT_EQ(load()->number, 9);
    // A nonzero name1 makes the load an artifact, so the next firing must leave the number at 9.
    load()->name1 = 3;
    EXPECT_FALSE(monster_hits_trap(m));
    EXPECT_EQ(load()->number, 9);
}

TEST_F(MonsterTraps, RodsFireOnlyWhenChargedAndThenCharge)
{
    // The frost bolts strike the monster; it outlives them.
    monster_list[m].hp = monster_list[m].max_hp = 30000;
    k_info[device_kit].flags2 = TRAP2_AUTOMATIC_99;
    lay(device_kit, rod, 1);
    EXPECT_FALSE(monster_hits_trap(m));
    ASSERT_NE(monster_trap(), nullptr);
    // A rod's own pval is its remaining charging time: 0 is ready, and firing sets it from the
    // kind's 12.
    EXPECT_EQ(load()->pval, 12);
    // Set after the rod was laid and still expected to count at the next shot, which halves the
    // time: 12 / 2 = 6.
    k_info[rod].flags4 = TR4_CHEAPNESS;
    load()->pval = 0;
    monster_hits_trap(m);
    EXPECT_EQ(load()->pval, 6);
    // Still charging: nothing fires, nothing charges, the trap comes apart.
    load()->pval = 5;
    packet_capture cap;
    monster_hits_trap(m);
    // The automatic flag does not save a trap that could not fire: with no use made of the load,
    // it comes apart.
    EXPECT_EQ(monster_trap(), nullptr);
    std::vector<int> tv = floor_tvals();
    EXPECT_EQ(tv, (std::vector<int>{TV_TRAPKIT, TV_ROD}));
    for (int y = 3; y <= 7; y++)
        for (int x = 3; x <= 7; x++)
            for (int i : pile(y, x))
                EXPECT_TRUE(o_list[i].tval != TV_ROD || o_list[i].pval == 5);
}

TEST_F(MonsterTraps, AWandSpendsACharge)
{
    k_info[device_kit].flags2 = TRAP2_AUTOMATIC_99;
    lay(device_kit, wand, 1);
    object_type *w = load();
    w->pval = 3;
    monster_hits_trap(m);
    ASSERT_NE(monster_trap(), nullptr);
    // One charge goes for each firing, 3 - 1 = 2, and the wand itself stays in the trap.
    EXPECT_EQ(load()->pval, 2);
    // An empty wand fires no more: the trap comes apart.
    load()->pval = 0;
    monster_hits_trap(m);
    EXPECT_EQ(monster_trap(), nullptr);
}

TEST_F(MonsterTraps, AScrollThatErasesTheMonsterEndsItsTurn)
{
    k_info[scroll_kit].flags2 = TRAP2_AUTOMATIC_99;
    // Two scrolls are loaded so that one is left after the reading, which keeps the automatic trap
    // standing though its victim is gone.
    lay(scroll_kit, scroll_erase, 2);
    packet_capture cap;
    // True tells the caller that the monster no longer exists: its r_idx is 0 and its grid is
    // empty, so its turn cannot go on.
    EXPECT_TRUE(monster_hits_trap(m));
    EXPECT_EQ(monster_list[m].r_idx, 0);
    EXPECT_EQ(cave[5][5].occupant, 0);
    EXPECT_EQ(parse_sent(cap.bytes()).messages,
              (std::vector<std::string>{"The orc sets off a trap!", "The orc activates a spell!"}));
    ASSERT_NE(monster_trap(), nullptr);
    EXPECT_EQ(load()->number, 1);
    // A scroll that does nothing is still read up.
    m = add_monster(here, 5, 5);
    // The first monster was erased, so a new one takes its place and is entered on the grid by
    // hand, as in SetUp.
    cave[5][5].occupant = (int16_t)m;
    lay(scroll_kit, scroll_dud, 1);
    EXPECT_FALSE(monster_hits_trap(m));
    // With the last scroll spent even an automatic kit has no load left and comes apart, leaving
    // just the kit on the floor.
    EXPECT_EQ(monster_trap(), nullptr);
    EXPECT_EQ(floor_tvals(), std::vector<int>{TV_TRAPKIT});
}

TEST_F(MonsterTraps, BrokenTrapsAndStrangeKitsComeApartSafely)
{
    // No trap: nothing happens.
    EXPECT_FALSE(monster_hits_trap(m));
    // Index 0 and the limit MAX_M_IDX stand for no monster here, and both must be answered with
    // false.
    EXPECT_FALSE(monster_hits_trap(0));
    EXPECT_FALSE(monster_hits_trap(MAX_M_IDX));
    // A kit without a load fires with no uses and comes apart.
    lay(potion_kit, 0, 0);
    EXPECT_FALSE(monster_hits_trap(m));
    EXPECT_EQ(monster_trap(), nullptr);
    EXPECT_EQ(floor_tvals(), std::vector<int>{TV_TRAPKIT});
    delete_grid_objects(&here, 5, 5, false);
    // A kit of no known kind is logged and fires nothing; a plain one comes
    // apart, an automatic one stays.
    int odd = add_kind("Odd", TV_TRAPKIT, 9);
    lay(odd, potion, 1);
    EXPECT_FALSE(monster_hits_trap(m));
    EXPECT_EQ(monster_trap(), nullptr);
    EXPECT_NE(log_text().find("oops! nonexisting trap(sval: 9)!"), std::string::npos);
    delete_grid_objects(&here, 5, 5, false);
    k_info[odd].flags2 = TRAP2_AUTOMATIC_99;
    lay(odd, potion, 1);
    EXPECT_FALSE(monster_hits_trap(m));
    ASSERT_NE(monster_trap(), nullptr);
    // The automatic kit stays and its potion is unspent, since an unknown kind makes no use of its
    // load.
    EXPECT_EQ(load()->number, 1);
    // A saved record naming no held kit: the trap is taken down.
    lay(potion_kit, potion, 1);
    // hold stored 250 here. With 5 the record's index still leads to an object, but one that reads
    // as lying on the grid.
    kit()->iy = 5;   // no longer marked as held by the trap
    EXPECT_FALSE(monster_hits_trap(m));
    EXPECT_EQ(monster_trap(), nullptr);
    EXPECT_EQ(cave[5][5].feature, FEAT_FLOOR);
}

} // namespace
