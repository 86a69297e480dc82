// Effects on the caster: healing, trees and gardens, the focus and the stat
// boost, banishing animals, locks, curses, forgetting and the self-knowledge
// report.
#include "project_fixture.h"

#include "core/files.h"
#include "core/intern.h"
#include "core/protocol.h"
#include "magic/effects.h"
#include "magic/self_knowledge.h"
#include "monster/monster_race.h"
#include "object/object_flag_bits.h"
#include "object/tval.h"
#include "player/bonuses.h"
#include "player/pending.h"
#include "world/grid_special.h"
#include "world/towns.h"

#include <sstream>
#include <unistd.h>

namespace {

// Puts Ann, player 1, alone at (20, 20) on a grass level, so the effects under test can be called
// by index and checked through her fields, the cave and the captured packets. The start values are
// members because SetUp reads them. A test that needs another place stores new ones through
// restart, which has the level built again; ann then points at the player placed by that later
// set-up.
class caster : public ProjectTest {
protected:
    player_type *ann = nullptr;
    // SetUp reads these three each time it runs. The defaults give a surface sector of grass at
    // level 5, which is neither a town nor too near one for a garden.
    worldpos start = {10, 10, 0};
    int16_t start_terrain = TERRAIN_GRASS;
    uint16_t start_level = 5;
    // Begins again with Ann alone on a level of floor at w; a floor below or
    // above the surface gets its dungeon or tower first.
    void restart(const worldpos &w, int16_t terrain = TERRAIN_GRASS, uint16_t level = 5)
    {
        // All three are stored before fresh(), since SetUp takes the position, terrain and level
        // from them and would otherwise build the old place again.
        start = w;
        start_terrain = terrain;
        start_level = level;
        fresh();
    }
    void SetUp() override
    {
        // The base set-up comes first because the lines after it use its dir and then overwrite
        // parts of the world it prepared.
        ProjectTest::SetUp();
        ASSERT_TRUE(set_temp_directory(dir.file("tmp").c_str()));
        clear_races(4);
        // A tree gets no floor flag, while a glyph and an open house door count as floor.
        world_feature_flags[FEAT_TREE] = 0;
        world_feature_flags[FEAT_GLYPH] = FF_FLOOR;
        world_feature_flags[FEAT_HOUSE_DOOR_OPEN] = FF_FLOOR;
        here = start;
        wild_grid[here.wy][here.wx].terrain = start_terrain;
        wild_grid[here.wy][here.wx].level = start_level;
        // A wz other than 0 is a floor under or over the sector, so the structure has to exist
        // before open_level. The sector itself is named with wz 0, and the sign picks the kind: -3
        // passes false for the tower argument, a positive wz passes true.
        if (here.wz) {
            worldpos sector = {here.wx, here.wy, 0};
            adddungeon(&sector, 1, 5, 0, 0, "", "", here.wz > 0, 0);
        }
        open_level();
        ann = place("Ann", 20, 20);
        ann->mhp = ann->chp = 100;
        ann->lev = 10;
        // Item notes are indexes into the interned strings, so each set-up starts with that table
        // reset.
        reset_interned_strings();
    }
    void TearDown() override
    {
        // The self-knowledge report leaves a file on disk whose name only Ann holds, so it is
        // removed before the base tears the player down. The null test matters when the assertion
        // in SetUp ends it before Ann is placed, for TearDown runs even then.
        if (ann && ann->infofile[0])
            unlink(ann->infofile);
        set_temp_directory(nullptr);
        // This is a global that the healing test leaves at 1. Without the reset, later tests would
        // heal through martyrdom.
        bypass_invuln = 0;
        ProjectTest::TearDown();
    }
    std::vector<std::string> said(const packet_capture &cap)
    {
        return messages_of(cap.bytes());
    }
    // Puts a thing of a kind registered for this call into the given slot and returns it. The
    // flags3 go to the kind, not to the object. The ident is written after prepare_object, so the
    // item ends with exactly the bits the test asked for.
    object_type *carry(int slot, int tval, uint8_t ident, uint32_t flags3 = 0)
    {
        int k = add_kind("thing", tval, 1, flags3);
        object_type *o = &ann->inventory[slot];
        prepare_object(o, k);
        o->ident = ident;
        return o;
    }
};

TEST_F(caster, HealingByAmountAndState)
{
    // Each row gives the state before, the amount asked, the expected return, the hit points after
    // and the one message, with null for silence. Hard life gives three quarters: 4 asked heals 3,
    // from 50 to 53, and 40 asked heals 30, to 80. The wording does not follow the points gained:
    // from 95 of 100, asking 40 gains only 5 and still reads "very good".
    struct heal_case {
        const char *name;
        uint8_t mode;
        int chp, mhp, amount;
        bool healed;
        int after;
        const char *text;
    } cases[] = {
        {"hard life, 4", MODE_HARD, 50, 100, 4, true, 53, "You feel a little better."},
        {"hard life, 40", MODE_HARD, 50, 100, 40, true, 80, "You feel very good."},
        {"plain 10", 0, 50, 100, 10, true, 60, "You feel better."},
        {"plain 20", 0, 50, 100, 20, true, 70, "You feel much better."},
        {"up to the maximum", 0, 95, 100, 40, true, 100, "You feel very good."},
        {"full hit points", 0, 100, 100, 10, false, 100, nullptr},
        {"no hit points at all", 0, 0, 0, 10, false, 0, nullptr},
        {"nothing asked", 0, 50, 100, 0, false, 50, nullptr},
        {"a negative amount", 0, 50, 100, -30, false, 50, nullptr},
    };
    for (const heal_case &k : cases) {
        SCOPED_TRACE(k.name);
        ann->mode = k.mode;
        ann->chp = (int16_t)k.chp;
        ann->mhp = (int16_t)k.mhp;
        // A fraction other than 0 is planted so that its clearing can be seen.
        ann->chp_frac = 77;
        packet_capture cap;
        EXPECT_EQ(hp_player(1, k.amount), k.healed);
        EXPECT_EQ(ann->chp, k.after);
        std::vector<std::string> m = said(cap);
        if (k.text)
            EXPECT_EQ(m, std::vector<std::string>{k.text});
        else
            EXPECT_TRUE(m.empty());
        // Only the row that heals from 95 to 100 gets here. The two rows that are already at their
        // maximum heal nothing, so their fraction is not checked.
        if (k.after == k.mhp && k.healed) {
            EXPECT_EQ(ann->chp_frac, 0);
        }
    }
    // The quiet one heals the same and says nothing.
    ann->mode = 0;
    ann->chp = 10;
    ann->mhp = 100;
    packet_capture cap;
    EXPECT_TRUE(hp_player_quiet(1, 30));
    EXPECT_EQ(ann->chp, 40);
    EXPECT_TRUE(said(cap).empty());
    // Martyrdom holds the hit points unless invulnerability is bypassed.
    ann->martyr = 5;
    // The refusal leaves her at 40, which is why the bypassed call that follows ends at 50.
    EXPECT_FALSE(hp_player(1, 10));
    bypass_invuln = 1;
    EXPECT_TRUE(hp_player(1, 10));
    EXPECT_EQ(ann->chp, 50);
    // No player in play: nothing.
    EXPECT_FALSE(hp_player(0, 10));
    // The bypass is still on here, so martyrdom is not what refuses these two calls: index 0 is no
    // player and nobody was placed as 2.
    EXPECT_FALSE(hp_player(2, 10));
}

TEST_F(caster, CursesHeavyAndPermanent)
{
    // Three cursed items differ only in the flags of their kinds: heavy, permanent and neither.
    // Each stronger call below should lift exactly one more, so the order of the calls is part of
    // the test.
    object_type *weapon = carry(INVEN_WIELD, TV_SWORD, IDENT_CURSED, TR3_HEAVY_CURSE);
    object_type *crown = carry(INVEN_HEAD, TV_CROWN, IDENT_CURSED, TR3_PERMA_CURSE);
    object_type *ring = carry(INVEN_LEFT, TV_RING, IDENT_CURSED);
    // The plain removal reaches the ring alone. It also marks the ring as sensed and notes it as
    // "uncursed".
    EXPECT_EQ(remove_curse(1), 1);
    EXPECT_FALSE(ring->ident & IDENT_CURSED);
    EXPECT_TRUE(ring->ident & IDENT_SENSED);
    EXPECT_STREQ(interned_string(ring->note), "uncursed");
    EXPECT_TRUE(weapon->ident & IDENT_CURSED);
    EXPECT_TRUE(crown->ident & IDENT_CURSED);

    EXPECT_EQ(remove_all_curse(1), 1);
    EXPECT_FALSE(weapon->ident & IDENT_CURSED);
    EXPECT_TRUE(crown->ident & IDENT_CURSED) << "only an administrator lifts a permanent curse";
    ann->admin_wiz = 1;
    EXPECT_EQ(remove_all_curse(1), 1);
    EXPECT_FALSE(crown->ident & IDENT_CURSED);
    // With no curse left the return drops to 0, even for an administrator.
    EXPECT_EQ(remove_all_curse(1), 0);
}

TEST_F(caster, LockingADoor)
{
    // Each row gives the feature before, the direction, the feature after and the message. Ann
    // stands at (20, 20), so direction 6 means the grid at (20, 21) and direction 4 below means
    // (20, 19).
    struct lock_case {
        int feat, dir, after;
        const char *text;
    } cases[] = {
        {FEAT_CLOSED_DOOR, 6, FEAT_LOCKED_DOOR, "The door locks!"},
        {38, 6, FEAT_LOCKED_DOOR_FAST, "The door appears stronger!"},
        {FEAT_LOCKED_DOOR_FAST, 6, FEAT_LOCKED_DOOR_FAST, "The door is locked fast already!"},
        {FEAT_FLOOR, 6, FEAT_FLOOR, "You see no lockable door there"},
    };
    for (const lock_case &k : cases) {
        SCOPED_TRACE(k.feat);
        // The grid is set again for each row because the row before may have changed it.
        set_grid_feature(cave, 20, 21, k.feat);
        packet_capture cap;
        wizard_lock(1, k.dir);
        EXPECT_EQ(cave[20][21].feature, k.after);
        EXPECT_EQ(said(cap), std::vector<std::string>{k.text});
    }
    // Direction 38 then 39 in one go: a door made fast says so the second time.
    set_grid_feature(cave, 20, 19, 38);
    packet_capture cap;
    wizard_lock(1, 4);
    wizard_lock(1, 4);
    EXPECT_EQ(cave[20][19].feature, FEAT_LOCKED_DOOR_FAST);
    EXPECT_EQ(said(cap), (std::vector<std::string>{"The door appears stronger!",
                                                   "The door is locked fast already!"}));
    // A direction outside 0 .. 9 is refused without a word.
    packet_capture none;
    // 10 and -1 are the first values past either end of the range.
    wizard_lock(1, 10);
    wizard_lock(1, -1);
    EXPECT_TRUE(said(none).empty());
}

TEST_F(caster, TreesGlyphsAndGardens)
{
    // Radius 0: the player's own grid, standing on it or not.
    grow_trees(1, 0);
    // The grid under her turns although she stands on it, and the neighbour shows that radius 0
    // reaches no further.
    EXPECT_EQ(cave[20][20].feature, FEAT_TREE);
    EXPECT_EQ(cave[20][21].feature, FEAT_FLOOR);
    // A negative radius is radius 0; a huge one stays on the level.
    move(ann, 30, 30);
    grow_trees(1, -7);
    EXPECT_EQ(cave[30][30].feature, FEAT_TREE);
    move(ann, 40, 40);
    // The object lies on her own grid, which would otherwise turn at any radius, as the two calls
    // before showed. So the floor left there can only come from the object.
    drop(add_kind("stone", TV_BOTTLE, 1), 40, 40);
    grow_trees(1, 1000000);
    EXPECT_EQ(cave[40][40].feature, FEAT_FLOOR) << "a grid with an object stays";
    // Nothing grows in the start town.
    restart({world_options.town_x, world_options.town_y, 0});
    // The restart built a new level with Ann back at (20, 20), so the tree grown there earlier is
    // gone and the floor expected below is a real refusal.
    grow_trees(1, 0);
    warding_glyph(1);
    EXPECT_EQ(cave[20][20].feature, FEAT_FLOOR);

    // A glyph on open floor elsewhere.
    restart({10, 10, -3});
    warding_glyph(1);
    EXPECT_EQ(cave[20][20].feature, FEAT_GLYPH);

    // A garden needs a level away from the towns.
    struct garden_case {
        // The town is refused in spite of its level 10. On grass the limit lies between 2 and 3:
        // level 2 is refused and level 3 grows.
        int16_t terrain;
        uint16_t level;
        bool grows;
    } gardens[] = {{TERRAIN_TOWN, 10, false}, {TERRAIN_GRASS, 2, false}, {TERRAIN_GRASS, 3, true}};
    for (const garden_case &k : gardens) {
        SCOPED_TRACE(k.level);
        restart({10, 10, 0}, k.terrain, k.level);
        // The flag is set after the restart, which builds the level anew. The grid at (6, 6) is
        // the plain one to compare with (5, 5).
        cave[5][5].info |= CELL_VAULT;
        packet_capture cap;
        EXPECT_EQ(create_garden(1, 101), k.grows);
        EXPECT_EQ(cave[6][6].feature, k.grows ? FEAT_TREE : FEAT_FLOOR);
        EXPECT_EQ(cave[5][5].feature, FEAT_FLOOR) << "vault grids stay";
        // A garden that grows gives one message, and a refused one says nothing.
        EXPECT_EQ(said(cap).size(), k.grows ? 1u : 0u);
    }
}

TEST_F(caster, BanishingAnimalsByCount)
{
    // Both races are animals, so the unique flag is the only reason for race 2 to be spared.
    r_info[1].flags3 = RF3_ANIMAL;
    r_info[2].flags3 = RF3_ANIMAL;
    r_info[2].flags1 = RF1_UNIQUE;
    // The rows with 4 and 5 sit on either side of a limit. The row with 4 also shows that the
    // spared unique is not counted, since with it there would be five and the text for a handful.
    // With no animals at all the call still succeeds and speaks.
    struct banish_case {
        int animals;
        const char *own;
    } cases[] = {
        {0, "\xffgA few here longs for their gardens."},
        {4, "\xffgA few here longs for their gardens."},
        {5, "\xffgA handful here longs for their gardens."},
        {10, "\xffgA pack here abandoned evil to retire in their gardens."},
        {20, "\xffgIt's a near-miracle!"},
        {50, "\xffgThe Day of Returning is here!."},
    };
    for (const banish_case &k : cases) {
        SCOPED_TRACE(k.animals);
        // Slot 0 of the list is not used, so an empty list has m_max at 1 and the count below
        // starts from 1.
        reset_monster_list();
        m_max = 1;
        // The animals fill rows of twenty so that no two share a grid: number 49 stands at (32,
        // 39).
        for (int i = 0; i < k.animals; i++)
            add_monster(here, 30 + i / 20, 30 + i % 20);
        int unique = add_monster(here, 10, 10);
        // It is changed to race 2 after being added, which makes it the unique one.
        monster_list[unique].r_idx = 2;
        packet_capture cap;
        EXPECT_TRUE(do_banish_animals(1, 200));
        EXPECT_EQ(said(cap), std::vector<std::string>{k.own});
        EXPECT_TRUE(monster_list[unique].r_idx) << "uniques stay";
        int left = 0;
        for (int i = 1; i < m_max; i++)
            left += monster_list[i].r_idx == 1;
        EXPECT_EQ(left, 0);
    }
    EXPECT_FALSE(do_banish_animals(1, 0));
    EXPECT_FALSE(do_banish_animals(-1, 100));
}

TEST_F(caster, FocusAndBoostStartAndEnd)
{
    player_type *bob = onlooker("Bob", 20, 22);
    ann->male = 0;
    // The bonuses are worked out before to_h is read, so the later comparison starts from a
    // current value.
    recompute_player_bonuses(1);
    int to_h = ann->to_h;
    packet_capture cap;
    packet_capture_player = 1;
    // Asking for a time of 10 and a power of 20 stores 10 as the focus value, and the same 10 is
    // what to_h gains.
    EXPECT_TRUE(do_focus_shot(1, 10, 20));
    EXPECT_EQ(ann->to_h, to_h + 10) << "the bonuses are worked out at once";
    EXPECT_EQ(ann->focus_time, 10);
    EXPECT_EQ(ann->focus_val, 10);
    EXPECT_EQ(ann->fast, 10);
    EXPECT_EQ(ann->fast_amount, -2) << "the focus slows him";
    // Going from 10 to 9 is the ordinary countdown. It returns false and keeps the value, while
    // going to 0 returns true once and takes the bonus away.
    EXPECT_FALSE(do_focus_shot(1, 9, 20)) << "running on is no change";
    EXPECT_EQ(ann->focus_val, 10);
    EXPECT_TRUE(do_focus_shot(1, 0, 20));
    EXPECT_EQ(ann->focus_val, 0);
    EXPECT_EQ(ann->to_h, to_h);
    EXPECT_FALSE(do_focus_shot(1, 0, 20));

    EXPECT_TRUE(do_xtra_stats(1, 300, 27));
    EXPECT_EQ(ann->xtrastat, 200) << "held to the spell stack limit";
    for (int s : {A_STR, A_INT, A_DEX, A_CON, A_CHR})
        EXPECT_EQ(ann->xtrastat_bonus[s], 5) << s;
    EXPECT_EQ(ann->xtrastat_bonus[A_WIS], 0);
    EXPECT_EQ(ann->stat_add[A_STR], 5) << "the bonuses are worked out at once";
    EXPECT_EQ(ann->stat_add[A_WIS], 0);
    // A second call during the boost, with a larger power, neither raises the bonus nor counts as
    // a change.
    EXPECT_FALSE(do_xtra_stats(1, 100, 50));
    EXPECT_EQ(ann->xtrastat_bonus[A_STR], 5) << "the bonus is fixed when the boost starts";
    EXPECT_TRUE(do_xtra_stats(1, 0, 0));
    EXPECT_EQ(ann->stat_add[A_STR], 0);
    std::vector<std::string> own = said(cap);
    // Seven calls give five messages: the start of the focus gives two, its end one, and the boost
    // one at each end. The three calls that returned false add none.
    std::vector<std::string> expected = {"Your arms feel... dexterous!",
                                         "You feel yourself moving slower!",
                                         "Your feel your arms turn into lead.",
                                         "You feel... powerful!",
                                         "You somehow feel weak."};
    EXPECT_EQ(own, expected);
    (void)bob;
}

TEST_F(caster, OnlookersSeeTheBoosts)
{
    player_type *bob = onlooker("Bob", 20, 22);
    ann->id = 1;
    bob->id = 2;
    // This decides the "his" in the last line expected.
    ann->male = 1;
    packet_capture cap;
    // The same calls are now captured for player 2, so the texts are the ones Bob reads about Ann.
    packet_capture_player = 2;
    do_focus_shot(1, 10, 20);
    do_focus_shot(1, 0, 20);
    do_xtra_stats(1, 10, 10);
    do_xtra_stats(1, 0, 10);
    std::vector<std::string> seen = said(cap);
    std::vector<std::string> expected = {"Ann's arm movements turn blurry!",
                                         "Ann moves slower!",
                                         "You can see Ann's arms again.",
                                         "Ann seems to be more powerful!",
                                         "Ann returns to his normal self."};
    EXPECT_EQ(seen, expected);
}

TEST_F(caster, ForgettingAndRestoring)
{
    // The items cover the cases of forgetting: two sensed ones with different notes, one with the
    // store mark and one that is worn and not yet known.
    object_type *sword = carry(0, TV_SWORD, IDENT_SENSED | IDENT_KNOWN);
    sword->note = (uint16_t)intern_string("excellent");
    object_type *ring = carry(1, TV_RING, IDENT_SENSED | IDENT_EMPTY);
    ring->note = (uint16_t)intern_string("mine");
    object_type *shop = carry(2, TV_RING, IDENT_STORE | IDENT_KNOWN);
    object_type *helm = carry(INVEN_HEAD, TV_CROWN, 0);
    identify_pack(1);
    // Identifying the pack reaches worn items too, and makes the kind known to the player along
    // with the item.
    EXPECT_TRUE(helm->ident & IDENT_KNOWN);
    EXPECT_TRUE(ann->obj_aware[helm->k_idx]);
    EXPECT_TRUE(ring->ident & IDENT_KNOWN);
    ann->cave_flag[5][5] = GRID_REMEMBERED;
    EXPECT_TRUE(lose_all_info(1));
    // Both noted items were sensed, yet only "excellent" is wiped and "mine" stays. The ident bits
    // go to 0 for both, while the store item keeps all of its own.
    EXPECT_EQ(sword->note, 0);
    EXPECT_EQ(sword->ident, 0);
    EXPECT_STREQ(interned_string(ring->note), "mine");
    EXPECT_EQ(ring->ident, 0);
    EXPECT_EQ(helm->ident, 0);
    EXPECT_EQ(shop->ident, IDENT_STORE | IDENT_KNOWN);
    EXPECT_FALSE(ann->cave_flag[5][5] & GRID_REMEMBERED);

    ann->exp = 100;
    ann->max_exp = 500;
    packet_capture cap;
    EXPECT_TRUE(restore_level(1));
    EXPECT_EQ(ann->exp, 500);
    // Experience already equals its maximum after the first call, so there is nothing left to
    // restore.
    EXPECT_FALSE(restore_level(1));
    std::vector<std::string> m = said(cap);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0], "You feel your life energies returning.");
    EXPECT_EQ(ann->lev, 11) << "the level follows the experience";
}

// Splits a report at its newlines. A newline at the very end adds no empty entry, and an empty
// text gives an empty list, so lists can be compared whole.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST_F(caster, SelfKnowledgeFileAndPacket)
{
    // Nothing special: an empty report, still offered.
    {
        // The block ends this capture before the next one begins. The packet is a single byte that
        // only offers the report, whose text stays in the file.
        packet_capture cap;
        self_knowledge(1);
        EXPECT_EQ(cap.bytes(), std::string(1, (char)PKT_SPECIAL_OTHER));
        EXPECT_EQ(read_file(ann->infofile), "");
        EXPECT_EQ(ann->special_file_type, 1);
        EXPECT_STREQ(ann->shown_file, ann->infofile);
    }
    ann->msane = 100;
    ann->csane = 20;
    ann->blind = 3;
    ann->telepathy = ESP_ORC | ESP_UNIQUE;
    ann->antimagic = 40;
    // The elements are set up to differ: fire has a lasting and a temporary resistance and reads
    // "exceptionally well", cold has the temporary one alone, and acid has immunity, which hides
    // its plain resistance.
    ann->resist_fire = 1;
    ann->oppose_fire = 5;
    ann->oppose_cold = 5;
    ann->immune_acid = 1;
    ann->resist_acid = 1;
    ann->sustain_con = 1;
    ann->luck_cur = 40;
    object_type *amulet = carry(INVEN_NECK, TV_AMULET, 0);
    amulet->sval = SV_AMULET_LIFE_SAVING;
    object_type *ring = carry(INVEN_LEFT, TV_RING, 0);
    // The flags go on the ring's kind, after carry has given it one. The strength bit gives a line
    // at once, the brand only when a weapon is wielded.
    k_info[ring->k_idx].flags1 = TR1_STR | TR1_BRAND_FIRE;
    packet_capture cap;
    self_knowledge(1);
    EXPECT_EQ(cap.bytes(), std::string(1, (char)PKT_SPECIAL_OTHER));
    // The list is compared whole, so the order of the report counts as well as its lines.
    std::vector<std::string> expected = {
        "Your life will be saved from perilous scene once.",
        "Your mind is filled with insane thoughts.",
        "You cannot see.",
        "You can sense the presence of orcs.",
        "You can sense the presence of unique beings.",
        "You are surrounded by a weaker anti-magic field.",
        "You are completely immune to acid.",
        "You resist fire exceptionally well.",
        "You are resistant to cold.",
        "Your constitution is sustained.",
        "Your strength is affected by your equipment.",
        "You are ultimatively lucky!",
    };
    EXPECT_EQ(lines_of(read_file(ann->infofile)), expected)
        << "a brand counts for the weapon only when one is wielded";
    // With a weapon, the ring's brand is the weapon's.
    carry(INVEN_WIELD, TV_SWORD, 0);
    self_knowledge(1);
    std::vector<std::string> with = lines_of(read_file(ann->infofile));
    ASSERT_FALSE(with.empty());
    EXPECT_EQ(with.back(), "Your weapon burns your foes.");

    // No file can be made: nothing is sent.
    unlink(ann->infofile);
    // The name is emptied along with the file, so the next report has to make a new one.
    ann->infofile[0] = 0;
    set_temp_directory(dir.file("missing/deeper").c_str());
    // The inner directory goes first because rmdir removes only empty ones. The temporary path
    // then names a place that no longer exists.
    rmdir(dir.file("missing/deeper").c_str());
    rmdir(dir.file("missing").c_str());
    packet_capture none;
    self_knowledge(1);
    EXPECT_EQ(none.bytes(), "");
}

}  // namespace
