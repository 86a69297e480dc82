// Dropping objects onto levels drawn by hand: the search for a grid, piles,
// breakage, terrain, houses and their artifacts; piles of gold; a player's
// own drops and the overflowing pack.
#include "magic/project_fixture.h"

#include "core/player_turn.h"
#include "data/config.h"
#include "object/drop.h"
#include "object/house.h"
#include "object/object_alloc.h"
#include "object/object_flag_bits.h"
#include "object/object_make.h"
#include "world/feature.h"

#include <map>

namespace {

// Drops and generates objects on a level drawn grid by grid, then checks both the returned value
// and what lies on the floor. Throughout, a positive result is the object's index in o_list, 0
// means it was not placed, and -1 means it was destroyed. Tests first call floors() or
// open_floor(), which redraw the one shared level and empty the object list, so indexes taken
// earlier no longer hold. MakeTest builds on DropTest and adds an allocation table for random
// objects. The statistical tests set Rand_value first, which makes their counts repeatable.
class DropTest : public ProjectTest {
protected:
    // Storage behind the global houses pointer; it has to live as long as that pointer is in use.
    std::vector<house_type> house_list;
    server_opts saved_cfg;

    void SetUp() override
    {
        ProjectTest::SetUp();
        saved_cfg = cfg;
        cfg.anti_arts_house = 0;
        cfg.anti_arts_hoard = 0;
        // Gives these terrains the floor flag, so that a level drawn with them offers grids where
        // an object can land.
        for (int f : {FEAT_SHAL_LAVA, FEAT_DEEP_LAVA, FEAT_STAGNANT_POOL})
            world_feature_flags[f] = FF_FLOOR;
        forced_coin_type = 0;
        object_generation_level = 0;
    }

    void TearDown() override
    {
        // houses may still point into house_list, which dies with the fixture, so the pointer and
        // its count are cleared here.
        houses = nullptr;
        num_houses = 0;
        cfg = saved_cfg;
        forced_coin_type = 0;
        ProjectTest::TearDown();
    }

    // A fresh level of granite with floor at the listed grids only, and an
    // empty object list.
    void floors(std::initializer_list<std::pair<int, int>> grids, int feat = FEAT_FLOOR)
    {
        // The level is made once per test and then redrawn in place by later calls.
        if (!cave)
            cave = make_level(here, FEAT_GRANITE);
        // The list and the first_object links below must be cleared together; otherwise a grid
        // would point at a record that is free or reused.
        reset_object_list();
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++) {
                grid_cell_type *g = &cave[y][x];
                set_grid_feature(cave, y, x, FEAT_GRANITE);
                g->info = 0;
                g->first_object = 0;
                // Negative occupants are players. They are lifted off the grid only, so a test
                // that redraws the level has to place its player again.
                if (g->occupant < 0)
                    g->occupant = 0;
            }
        for (auto [y, x] : grids)
            set_grid_feature(cave, y, x, feat);
    }

    // Floor everywhere inside a granite edge.
    void open_floor()
    {
        floors({});
        for (int y = 1; y < MAX_HGT - 1; y++)
            for (int x = 1; x < MAX_WID - 1; x++)
                set_grid_feature(cave, y, x, FEAT_FLOOR);
    }

    // Fills only the name and the kind of the row. The existing count is left alone, so a test
    // that checks a release sets it to 1 itself.
    int add_artifact(int a, const char *name, int tval, int sval)
    {
        a_info[a].name_offset = put_name(a_name, name);
        a_info[a].tval = (uint8_t)tval;
        a_info[a].sval = (uint8_t)sval;
        // max_a_idx is one past the last row in use: adding row 5 raises it to at least 6, and
        // adding a lower row later does not shrink it.
        if (max_a_idx <= a)
            max_a_idx = (uint16_t)(a + 1);
        return a;
    }

    object_type make(int k)
    {
        object_type o;
        prepare_object(&o, k);
        return o;
    }
};

TEST_F(DropTest, SearchSkipsWallsSightAndFullPiles)
{
    // Two kinds with different svals, so that a rock does not merge into a pile of pebbles.
    int rock = add_kind("Rock", TV_CURIOSITY, 1);
    int pebble = add_kind("Pebble", TV_CURIOSITY, 2);
    object_type o = make(rock);

    // A wall at the wanted grid: the object rolls to the one floor beside it.
    floors({{20, 21}});
    int at = drop_object_near(&o, 0, &here, 20, 20);
    ASSERT_GT(at, 0);
    EXPECT_EQ(o_list[at].iy, 20);
    EXPECT_EQ(o_list[at].ix, 21);
    EXPECT_EQ(o_list[at].k_idx, rock);
    EXPECT_EQ(o.iy, 0) << "the caller's record is left as it was";

    // A pile of 99 the object does not join is skipped; the floor two grids
    // away lies behind granite, out of sight: nothing is placed.
    floors({{20, 20}, {20, 22}});
    for (int i = 0; i < 99; i++)
        drop(pebble, 20, 20);
    // 0 and not -1: the object was not destroyed, there was just nowhere to put it.
    EXPECT_EQ(drop_object_near(&o, 0, &here, 20, 20), 0);
    EXPECT_EQ(cave[20][22].first_object, 0);
    set_grid_feature(cave, 20, 21, FEAT_FLOOR);   // now the far grid is in sight
    at = drop_object_near(&o, 0, &here, 20, 20);
    ASSERT_GT(at, 0);
    // Columns 21 and 22 are both open now, so the check only rules out the full pile.
    EXPECT_NE(o_list[at].ix, 20);

    // No level at all: not placed.
    worldpos nowhere = {3, 3, -5};
    EXPECT_EQ(drop_object_near(&o, 0, &nowhere, 20, 20), 0);
}

TEST_F(DropTest, TiesAroundAnOccupiedGridSpreadEvenly)
{
    int rock = add_kind("Rock", TV_CURIOSITY, 1);
    int pebble = add_kind("Pebble", TV_CURIOSITY, 2);
    open_floor();
    drop(pebble, 20, 20);   // the wanted grid scores below its eight neighbours
    object_type o = make(rock);
    Rand_value = 77;
    std::map<std::pair<int, int>, int> hits;
    const int rounds = 1600;
    for (int i = 0; i < rounds; i++) {
        int at = drop_object_near(&o, 0, &here, 20, 20);
        ASSERT_GT(at, 0);
        hits[{o_list[at].iy, o_list[at].ix}]++;
        // Without this the grid just hit would hold an object and score below the others, and the
        // eight-way tie would be gone after one round.
        delete_object_index(at, false);
    }
    // Eight different grids, each at distance 1, also proves that the occupied centre was not
    // chosen.
    ASSERT_EQ(hits.size(), 8u);
    for (auto &[grid, n] : hits) {
        EXPECT_EQ(std::max(std::abs(grid.first - 20), std::abs(grid.second - 20)), 1);
        // An even share is 1600 / 8 = 200 hits; the two bounds work out to 120 and 280.
        EXPECT_GT(n, rounds / 8 * 6 / 10);
        EXPECT_LT(n, rounds / 8 * 14 / 10);
    }
}

TEST_F(DropTest, BreakageAndTerrain)
{
    int rock = add_kind("Rock", TV_CURIOSITY, 1);
    int potion = add_kind("Potion", TV_POTION, 1);
    // In this fixture the fourth argument takes TR3 flags and the fifth TR5 flags, hence the 0
    // before TR5_IGNORE_WATER.
    int sealed = add_kind("Sealed potion", TV_POTION, 2, 0, TR5_IGNORE_WATER);
    int staff = add_kind("Staff", TV_STAFF, 1);
    int warded = add_kind("Warded staff", TV_STAFF, 2, TR3_IGNORE_FIRE);
    add_artifact(3, "of Test", TV_STAFF, 1);
    open_floor();

    object_type o = make(rock);
    // A chance of 100 makes breakage certain.
    EXPECT_EQ(drop_object_near(&o, 100, &here, 20, 20), -1);
    EXPECT_EQ(cave[20][20].first_object, 0);
    // name1 alone turns the same rock into an artifact; that row 3 describes a staff does not
    // matter here.
    o.name1 = 3;
    a_info[3].existing = 1;
    EXPECT_GT(drop_object_near(&o, 100, &here, 20, 20), 0) << "artifacts never break";

    // The first four rows pair a vulnerable kind with one whose flag protects it. The last two
    // cross over: lava takes a potion as well, but deep water leaves a staff whole.
    struct terrain_case {
        const char *what;
        int feat, kind;
        bool destroyed;
    } cases[] = {
        {"potion in deep water", FEAT_DEEP_WATER, potion, true},
        {"sealed potion in deep water", FEAT_DEEP_WATER, sealed, false},
        {"staff on lava", FEAT_SHAL_LAVA, staff, true},
        {"warded staff on lava", FEAT_SHAL_LAVA, warded, false},
        {"potion on lava", FEAT_SHAL_LAVA, potion, true},
        {"staff in deep water", FEAT_DEEP_WATER, staff, false},
    };
    for (const terrain_case &k : cases) {
        SCOPED_TRACE(k.what);
            // One single grid of the terrain, so that the object cannot escape to a different one
            // nearby.
            floors({{20, 20}}, k.feat);
        object_type t = make(k.kind);
        int r = drop_object_near(&t, 0, &here, 20, 20);
        if (k.destroyed) {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(cave[20][20].first_object, 0);
        } else {
            EXPECT_GT(r, 0);
        }
    }

    // A true artifact the lava takes may be found again.
    floors({{20, 20}}, FEAT_SHAL_LAVA);
    add_artifact(3, "of Test", TV_STAFF, 1);
    object_type art = make(staff);
    art.name1 = 3;
    // Starts at 1 so that the 0 checked below can only come from the drop releasing the artifact.
    a_info[3].existing = 1;
    EXPECT_EQ(drop_object_near(&art, 0, &here, 20, 20), -1);
    EXPECT_EQ(a_info[3].existing, 0);
}

TEST_F(DropTest, PilesGoldAndRollingUnderfoot)
{
    int coins = add_kind("copper", TV_GOLD, 1);
    open_floor();
    object_type gold = make(coins);
    gold.pval = 40;
    int first = drop_object_near(&gold, 0, &here, 20, 20);
    ASSERT_GT(first, 0);
    gold.pval = 60;
    packet_capture cap;
    // 40 and 60 merge into one pile of 100. The result is the index of the older record, because
    // the new gold gets none of its own.
    EXPECT_EQ(drop_object_near(&gold, -1, &here, 20, 20), first) << "the pile it joined";
    EXPECT_EQ(o_list[first].pval, 100);
    EXPECT_EQ(pile(20, 20).size(), 1u);
    EXPECT_TRUE(parse_sent(cap.bytes()).messages.empty()) << "a merge places nothing new";


    // Something that lands where a player stands rolls beneath his feet,
    // unless it was laid there on purpose (chance 0).
    int rock = add_kind("Rock", TV_CURIOSITY, 1);
    object_type o = make(rock);
    open_floor();
    place("Ann", 20, 20);
    // Discards whatever placing the player sent, which leaves only the drop's own packets to
    // compare.
    cap.clear();
    ASSERT_GT(drop_object_near(&o, -1, &here, 20, 20), 0);
    std::vector<std::string> want = {"You feel something roll beneath your feet."};
    EXPECT_EQ(parse_sent(cap.bytes()).messages, want);
    // Takes the first rock away again and also lifts Ann off the grid, which is why she is placed
    // a second time.
    open_floor();
    place("Ann", 20, 20);
    cap.clear();
    ASSERT_GT(drop_object_near(&o, 0, &here, 20, 20), 0);
    EXPECT_TRUE(parse_sent(cap.bytes()).messages.empty());
}

TEST_F(DropTest, HouseGridsAndTheirArtifacts)
{
    int rock = add_kind("Rock", TV_CURIOSITY, 1);
    int pebble = add_kind("Pebble", TV_CURIOSITY, 2);
    int sword = add_kind("Sword", TV_SWORD, 1);
    add_artifact(5, "'Edge'", TV_SWORD, 1);

    // One house grid on the surface holding one object: an ordinary object
    // is refused, a true artifact takes the grid and the old pile goes.
    floors({{20, 20}});
    // CELL_VAULT marks the house grid. It has to follow floors(), which zeroes the info bits.
    cave[20][20].info |= CELL_VAULT;
    int old = drop(pebble, 20, 20);
    add_artifact(6, "'Old'", TV_CURIOSITY, 2);
    // The pebble becomes an artifact only once it lies there; dropped as one, it would go through
    // the artifact rules itself.
    o_list[old].name1 = 6;
    a_info[6].existing = 1;
    object_type o = make(rock);
    EXPECT_EQ(drop_object_near(&o, 0, &here, 20, 20), 0);
    // A refusal leaves the old pile untouched.
    EXPECT_EQ(pile(20, 20), std::vector<int>{old});
    object_type art = make(sword);
    art.name1 = 5;
    a_info[5].existing = 1;
    int at = drop_object_near(&art, 0, &here, 20, 20);
    ASSERT_GT(at, 0);
    EXPECT_EQ(pile(20, 20), std::vector<int>{at});
    // A kind of 0 marks a freed record.
    EXPECT_EQ(o_list[old].k_idx, 0);
    EXPECT_EQ(a_info[6].existing, 0) << "the replaced artifact is released";

    // With a plain floor beside it, the artifact prefers that (2000 less).
    floors({{20, 20}, {20, 21}});
    // floors() wiped the mark and the pile, so both are set up again to make the house grid
    // occupied.
    cave[20][20].info |= CELL_VAULT;
    drop(pebble, 20, 20);
    at = drop_object_near(&art, 0, &here, 20, 20);
    ASSERT_GT(at, 0);
    EXPECT_EQ(o_list[at].ix, 21);

    // anti_arts_house: a true artifact dropped inside a house vanishes, in a
    // rectangle and in a traced outline alike.
    static int8_t plus_outline[] = {2, 0, 0, 2, 2, 0, 0, 2, -2, 0, 0, 2, -2, 0, 0, -2,
                                    -2, 0, 0, -2, 2, 0, 0, -2, 0, 0};
    struct house_case {
        const char *what;
        bool rect;
        int y, x;
        bool inside;
    } cases[] = {
        {"rectangle", true, 22, 12, true},
        {"outside the rectangle", true, 30, 30, false},
        {"outline", false, 24, 11, true},
        {"a notch of the outline", false, 21, 9, false},
    };
    for (const house_case &k : cases) {
        SCOPED_TRACE(k.what);
            cfg.anti_arts_house = 1;
        house_type h = {};
        h.x = 10;
        h.y = 20;
        h.wpos = here;
        if (k.rect) {
            // The rectangle starts at x 10, y 20, so it covers columns 10 to 14 and rows 20 to 23.
            // Row 22, column 12 is inside; row 30, column 30 is not.
            h.flags = HF_RECT;
            h.coords.rect.width = 5;
            h.coords.rect.height = 4;
        } else {
            // Without HF_RECT the house is described by its outline and has no width or height.
            h.coords.poly = plus_outline;
        }
        // Assigning the vector may move its storage, so the global pointer is taken afresh on each
        // pass.
        house_list = {h};
        houses = house_list.data();
        num_houses = 1;
        // The tested grid is the only floor, so an artifact inside the house cannot roll out of
        // it. The grid is not marked CELL_VAULT, which keeps the one-object rule of house grids
        // out of this test.
        floors({{k.y, k.x}});
        add_artifact(5, "'Edge'", TV_SWORD, 1);
        a_info[5].existing = 1;
        object_type a = make(sword);
        a.name1 = 5;
        int r = drop_object_near(&a, 0, &here, k.y, k.x);
        if (k.inside) {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(a_info[5].existing, 0);
        } else {
            EXPECT_GT(r, 0);
            EXPECT_EQ(a_info[5].existing, 1);
        }
        object_type plain = make(rock);
        // In the two outside cases the rock joins the artifact already lying there; in the inside
        // cases the grid is empty.
        EXPECT_GT(drop_object_near(&plain, 0, &here, k.y, k.x), 0) << "only artifacts vanish";
    }
}

TEST_F(DropTest, GoldPiles)
{
    // Indexed by sval from 1, with slot 0 unused. The cost of 10 * sv lets the checks below work
    // out the expected range from the sval alone.
    std::vector<int> coin(SV_GOLD_MAX + 1);
    for (int sv = 1; sv <= SV_GOLD_MAX; sv++) {
        coin[sv] = add_kind("coins", TV_GOLD, sv);
        k_info[coin[sv]].cost = 10 * sv;
    }
    open_floor();
    // Places one pile, copies it and removes it again, so that the next one does not merge with
    // it. If nothing was placed the result is all zeros, which the tval check catches.
    auto one_pile = [&](int32_t bonus = 0) -> object_type {
        place_random_gold(&here, 20, 20, bonus);
        std::vector<int> at = pile(20, 20);
        object_type o = {};
        if (!at.empty()) {
            o = o_list[at[0]];
            delete_object_index(at[0], false);
        }
        return o;
    };

    Rand_value = 5;
    std::map<int, int> svals;
    for (int i = 0; i < 400; i++) {
        object_type o = one_pile();
        ASSERT_EQ(o.tval, TV_GOLD);
        svals[o.sval]++;
        // For sval 1 the cost is 10, so the pile lies between 10 + 9 = 19 and 10 + 8 * 9 + 7 + 9 =
        // 98.
        int32_t cost = 10 * o.sval;
        EXPECT_GE(o.pval, cost + 9);
        EXPECT_LE(o.pval, cost + 8 * (cost - 1) + 7 + 9);
    }
    EXPECT_EQ(svals.begin()->first, 1);
    EXPECT_LE(svals.rbegin()->first, 3) << "level 0 reaches at most the third metal";

    object_generation_level = 100;
    bool high = false;
    for (int i = 0; i < 200; i++)
        high |= one_pile().sval == SV_GOLD_MAX;
    EXPECT_TRUE(high) << "a deep level's index is held to the last metal";

    // A forced type is one below the sval it gives: 4 makes sval 5 and 17 makes 18. 30000 is far
    // past the end and is held to 18.
    struct forced_case {
        int forced, sval;
    } forced[] = {{4, 5}, {17, 18}, {30000, 18}};
    for (auto [f, sv] : forced) {
        forced_coin_type = (int16_t)f;
        EXPECT_EQ(one_pile().sval, sv) << f;
    }
    forced_coin_type = 0;

    object_generation_level = 0;
    // The bonus comes on top of the ordinary amount: for sval 1 the least is 10 + 9 + 1000 = 1019.
    object_type b = one_pile(1000);
    EXPECT_GE(b.pval, 10 * b.sval + 9 + 1000);

    // The cost alone still fits in 32 bits, but a roll of up to eight times as much on top does
    // not. The sum has to stop at INT32_MAX and not wrap to a negative pile.
    k_info[coin[1]].cost = 2000000000;
    forced_coin_type = -1 + 1;   // no forcing; the level picks copper or above
    for (int i = 0; i < 50; i++) {
        object_type o = one_pile();
        if (o.sval == 1) {
            EXPECT_EQ(o.pval, INT32_MAX) << "a large cost is clamped";
            break;
        }
    }
}

TEST_F(DropTest, GoldWithMissingCoinKinds)
{
    int four = add_kind("coins", TV_GOLD, 4);
    // A kind that is not gold, to show that the search for a substitute coin stays within TV_GOLD.
    add_kind("sword", TV_SWORD, 1);
    open_floor();
    // Forced type 6 asks for sval 7; going down, the first kind that exists is sval 4.
    forced_coin_type = 6;   // sval 7 missing: the nearest lower one
    place_random_gold(&here, 20, 20, 0);
    std::vector<int> at = pile(20, 20);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(o_list[at[0]].k_idx, four);
    forced_coin_type = 1;   // sval 2: nothing lower exists
    place_random_gold(&here, 20, 20, 0);
    // Still the one pile of the first call: the second found no coin kind and placed nothing.
    EXPECT_EQ(pile(20, 20).size(), 1u);
    // Free records have kind 0, so each record in the list is either free or the one known coin.
    for (int i = 1; i < o_max; i++)
        EXPECT_TRUE(o_list[i].k_idx == 0 || o_list[i].k_idx == four);
}

TEST_F(DropTest, PlayerDrops)
{
    int sword = add_kind("Sword", TV_SWORD, 1);
    open_floor();
    player_type *p = place("Ann", 20, 20);
    add_artifact(34, "of the Deep", TV_SWORD, 1);
    add_artifact(40, "'Spark'", TV_SWORD, 1);

    object_type o = make(sword);
    int at = drop_player_object(1, &o, 0, &here, 20, 20);
    ASSERT_GT(at, 0);
    EXPECT_EQ(o_list[at].keep_on_floor, 0);
    // What an administrator drops is marked to stay on the floor; the same drop by an ordinary
    // player above is not.
    p->admin_dm = 1;
    at = drop_player_object(1, &o, 0, &here, 20, 20);
    ASSERT_GT(at, 0);
    EXPECT_EQ(o_list[at].keep_on_floor, 1);
    p->admin_dm = 0;

    // A winner keeps artifact 34 on the floor; another one fades.
    p->total_winner = 1;
    object_type deep = make(sword);
    deep.name1 = 34;
    a_info[34].existing = 1;
    EXPECT_GT(drop_player_object(1, &deep, 0, &here, 20, 20), 0);
    EXPECT_EQ(a_info[34].existing, 1);
    object_type spark = make(sword);
    spark.name1 = 40;
    // Set before the drop because the message is compared word for word, with the artifact's name
    // in it.
    spark.ident |= IDENT_KNOWN;
    a_info[40].existing = 1;
    packet_capture cap;
    EXPECT_EQ(drop_player_object(1, &spark, 0, &here, 20, 20), -1);
    // A faded artifact is released, so it can turn up again.
    EXPECT_EQ(a_info[40].existing, 0);
    std::vector<std::string> messages = parse_sent(cap.bytes()).messages;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The Sword 'Spark' {0} fades into the air!");

    // Hoarding rule: even artifact 34 fades for anyone but an administrator.
    p->total_winner = 0;
    cfg.anti_arts_hoard = 1;
    EXPECT_EQ(drop_player_object(1, &deep, 0, &here, 20, 20), -1);
    p->admin_wiz = 1;
    // Set again because a fade brings the count down to 0. The record in deep can be reused, as a
    // drop leaves the caller's copy alone.
    a_info[34].existing = 1;
    EXPECT_GT(drop_player_object(1, &deep, 0, &here, 20, 20), 0);
}

TEST_F(DropTest, OverflowingPackKeepsWhatFoundNoPlace)
{
    int sword = add_kind("Sword", TV_SWORD, 1);
    floors({});   // granite all round: nowhere to drop
    player_type *p = place("Ann", 20, 20);
    // INVEN_PACK is the slot past the regular pack, the one pack_overflow() empties.
    prepare_object(&p->inventory[INVEN_PACK], sword);
    p->inventory[INVEN_PACK].number = 1;
    pack_overflow(1);
    // With nowhere to drop it the object stays in the overflow slot and is not lost.
    EXPECT_EQ(p->inventory[INVEN_PACK].k_idx, sword);
    EXPECT_EQ(cave[20][20].first_object, 0);

    // Opens only the grid under the player, enough for the second attempt to succeed and clear the
    // slot.
    set_grid_feature(cave, 20, 20, FEAT_FLOOR);
    pack_overflow(1);
    EXPECT_EQ(p->inventory[INVEN_PACK].k_idx, 0);
    EXPECT_EQ(pile(20, 20).size(), 1u);
}

}  // namespace

namespace {

// Placing random objects: a hand-made allocation table of a few kinds.
class MakeTest : public DropTest {
protected:
    // Backs object_alloc_table while a test runs, so TearDown must put the saved pointer back
    // before this vector is destroyed.
    std::vector<monster_alloc_type> table;
    monster_alloc_type *saved_table = nullptr;
    int16_t saved_count = 0;

    void SetUp() override
    {
        DropTest::SetUp();
        saved_table = object_alloc_table;
        saved_count = object_alloc_count;
        // Global luck is zeroed so that only the luck passed to a call counts.
        global_luck = 0;
        generation_kind_filter = 0;
        forced_inscription = 0;
        cfg.arts_disabled = 0;
        cfg.winners_find_randarts = 1;
    }

    void TearDown() override
    {
        object_alloc_table = saved_table;
        object_alloc_count = saved_count;
        object_kind_hook = nullptr;
        generation_kind_filter = 0;
        forced_inscription = 0;
        DropTest::TearDown();
    }

    // The rows differ only in their kind, so the kinds are equally likely; the counts expected
    // below rely on that. The pointer is taken after the last push_back because growing the vector
    // moves its storage.
    void kinds(std::initializer_list<int> ks)
    {
        table.clear();
        for (int k : ks)
            table.push_back({(int16_t)k, 0, 100, 100, 100});
        object_alloc_table = table.data();
        object_alloc_count = (int16_t)table.size();
    }

    // Makes one object on an open floor and takes it off again.
    object_type one(bool good, bool great, bool verygreat = false, int luck = 0)
    {
        place_random_object(&here, 20, 20, good, great, verygreat, true, default_item_theme, luck,
                            1);
        object_type o = {};
        std::vector<int> at = pile(20, 20);
        // An empty grid gives back a zeroed record, so callers read k_idx 0 as nothing made.
        if (!at.empty()) {
            o = o_list[at[0]];
            delete_object_index(at[0], false);
        }
        return o;
    }
};

TEST_F(MakeTest, LuckTurnsWishes)
{
    struct luck_case {
        int luck;
        bool good, great;
    } cases[] = {{-10, false, false}, {-10, true, false}, {-10, false, true}, {-50, false, true},
                 {0, false, false},   {0, true, false},   {0, false, true},   {40, false, false},
                 {40, true, false},   {99, false, false}};
    Rand_value = 11;
    for (const luck_case &k : cases) {
        SCOPED_TRACE(k.luck);
        std::map<int, int> seen;   // 0 plain, 1 good, 2 great
        for (int i = 0; i < 2000; i++) {
            // apply_object_luck() changes both flags in place, so each round starts from fresh
            // copies of the wish.
            bool good = k.good, great = k.great;
            apply_object_luck(k.luck, &good, &great);
            // great outranks good when both are set.
            seen[great ? 2 : good ? 1 : 0]++;
        }
        int start = k.great ? 2 : k.good ? 1 : 0;
        if (k.luck == 0) {
            EXPECT_EQ(seen[start], 2000);
        } else if (k.luck < 0) {
            for (int q = start + 1; q <= 2; q++)
                EXPECT_EQ(seen[q], 0) << "bad luck never adds quality";
            // Luck -10 and below: one great in three becomes good, one good in two plain.
            if (start == 2) {
                // 33 in 100 of 2000 is 660, give or take 120. The rows for luck -10 and -50 share
                // this bound, so luck below -10 makes it no worse.
                EXPECT_NEAR(seen[1], 2000 * 33 / 100, 120);
            }
            if (start == 1) {
                EXPECT_NEAR(seen[0], 1000, 120);
            }
            if (start == 2) {
                // One call moves an object down a single step: a great one may end as good but not
                // as plain.
                EXPECT_EQ(seen[0], 0);
            }
        } else {
            for (int q = 0; q < start; q++)
                EXPECT_EQ(seen[q], 0) << "good luck never takes quality";
            // Luck 40 and above: one plain in six is good, one good in twenty great.
            if (start == 0) {
                // 16 in 100 of 2000 is 320, give or take 100, for luck 40 and luck 99 alike.
                EXPECT_NEAR(seen[1], 2000 * 16 / 100, 100);
                // The way up is also one step at a time; plain does not jump to great.
                EXPECT_EQ(seen[2], 0);
            }
            if (start == 1) {
                EXPECT_NEAR(seen[2], 2000 * 5 / 100, 50);
            }
        }
    }
}

TEST_F(MakeTest, SpecialArtifactRollsAndKindlessRows)
{
    int sword = add_kind("Sword", TV_SWORD, 1);
    kinds({sword});
    open_floor();
    // Row 1 has no kind in the object data and is passed over; row 2 is made.
    add_artifact(1, "of Nothing", TV_SWORD, 9);
    // Names the same tval and sval as the sword added above, which makes it the row that can
    // really be created.
    add_artifact(2, "'Star'", TV_SWORD, 1);
    for (int a : {1, 2}) {
        a_info[a].flags3 = TR3_INSTA_ART;
        a_info[a].rarity = 1;
    }
    // A good pick yields the artifact about once in ten (200 of 2000), a plain one about once in a
    // thousand (20 of 20000). That is why the plain case needs ten times the rounds.
    struct roll_case {
        bool good;
        int rounds, expect, slack;
    } cases[] = {{false, 20000, 20, 12}, {true, 2000, 200, 45}};
    Rand_value = 3;
    for (const roll_case &k : cases) {
        SCOPED_TRACE(k.good);
        int made = 0;
        for (int i = 0; i < k.rounds; i++) {
            // The theme's share lets a plain pick find no kind at times.
            object_type o = one(k.good, false);
            ASSERT_TRUE(o.k_idx == sword || (!k.good && !o.k_idx));
            EXPECT_NE(o.name1, 1);
            if (o.name1 == 2) {
                made++;
                // Releases the artifact so that the next round can make it again.
                a_info[2].existing = 0;
            }
        }
        EXPECT_NEAR(made, k.expect, k.slack);
    }

    // Not when artifacts are off, not on a town's surface.
    cfg.arts_disabled = 1;
    // At one in ten, 200 good picks would give about 20 artifacts, so none at all is a clear
    // result.
    for (int i = 0; i < 200; i++)
        EXPECT_EQ(one(true, false).name1, 0);
    cfg.arts_disabled = 0;
    // Turns the surface square under the level into a town; nothing else changes from the case
    // that did make artifacts.
    wild_grid[here.wy][here.wx].terrain = TERRAIN_TOWN;
    for (int i = 0; i < 200; i++)
        EXPECT_EQ(one(true, false).name1, 0);
}

TEST_F(MakeTest, AnArtifactThatFindsNoPlaceIsReleased)
{
    int sword = add_kind("Sword", TV_SWORD, 1);
    kinds({sword});
    floors({});   // nowhere to lie
    add_artifact(2, "'Star'", TV_SWORD, 1);
    a_info[2].flags3 = TR3_INSTA_ART;
    a_info[2].rarity = 1;
    Rand_value = 3;
    // About one try in ten rolls the artifact, so some 30 are made and find no floor. A single one
    // left unreleased would keep existing at 1.
    for (int i = 0; i < 300; i++)
        place_random_object(&here, 20, 20, true, false, false, true, default_item_theme, 0, 0);
    EXPECT_EQ(a_info[2].existing, 0);
    // Records start at index 1, so an o_max of 1 is an empty list.
    EXPECT_EQ(o_max, 1) << "no object lies anywhere";
}

TEST_F(MakeTest, LevelGenerationFilterAndGreatMissiles)
{
    int plain = add_kind("Wyrmscale", TV_DRAG_ARMOR, 1);
    int rare = add_kind("Rare wyrmscale", TV_DRAG_ARMOR, 6);
    open_floor();
    Rand_value = 9;
    kinds({plain, rare});
    // Both kinds are equally likely, so without the filter 200 of 400 are rare. With it a rare
    // pick is retried up to ten attempts and survives only if all ten are rare: 1 in 1024, or less
    // than one in 400.
    for (int filter : {0, 1}) {
        generation_kind_filter = filter;
        int rare_made = 0;
        for (int i = 0; i < 400; i++)
            rare_made += one(true, false).k_idx == rare;
        if (filter)
            EXPECT_LE(rare_made, 3);
        else
            EXPECT_NEAR(rare_made, 200, 50);
    }
    // Only the excluded kind: the tenth attempt stands.
    kinds({rare});
    generation_kind_filter = 1;
    EXPECT_EQ(one(true, false).k_idx, rare);
    // place_random_object() leaves the filter set, so the test clears it before the missiles.
    generation_kind_filter = 0;

    int pellet = add_kind("Glowing pellet", TV_ARROW, SV_AMMO_GLOWING);
    int arrow = add_kind("Arrow", TV_ARROW, 1);
    kinds({pellet});
    for (int i = 0; i < 30; i++) {
        object_type o = one(true, true);
        ASSERT_EQ(o.k_idx, pellet) << "twenty picks of it, and it stays";
        EXPECT_GE(o.number, 6);
        EXPECT_LE(o.number, 12);
    }
    // With the arrow on offer, half the picks are pellets. Twenty in a row happen about once in a
    // million, so an arrow is expected each time.
    kinds({pellet, arrow});
    for (int i = 0; i < 30; i++)
        EXPECT_EQ(one(true, true).k_idx, arrow);
    // Stacks of ordinary missiles: luck 0 gives six dice of seven, doubled
    // when very great.
    kinds({arrow});
    int most = 0;
    for (int i = 0; i < 100; i++) {
        object_type o = one(true, false, true);
        // Six dice of seven give 6 to 42, and doubling makes that 12 to 84.
        EXPECT_GE(o.number, 12);
        EXPECT_LE(o.number, 84);
        most = std::max<int>(most, o.number);
    }
    // 42 is the most an undoubled stack can hold, so a larger one proves the doubling.
    EXPECT_GT(most, 42);
}

TEST_F(MakeTest, InscriptionKeepAndPlaceRandomObjects)
{
    int sword = add_kind("Sword", TV_SWORD, 1);
    kinds({sword});
    open_floor();
    forced_inscription = 7;
    object_type o = one(true, false);
    EXPECT_EQ(o.note, 7);
    // A forced inscription also marks the object to stay on the floor.
    EXPECT_EQ(o.keep_on_floor, 1);
    forced_inscription = 0;

    // A count of 0 or below makes nothing.
    place_random_objects(&here, 20, 20, 0, true, false, true);
    place_random_objects(&here, 20, 20, -3, true, false, true);
    EXPECT_EQ(cave[20][20].first_object, 0);
    generation_kind_filter = 1;
    place_random_objects(&here, 20, 20, 3, true, false, true);
    // Unlike the call for a single object, placing a batch resets the filter when it is done.
    EXPECT_EQ(generation_kind_filter, 0);
    int count = 0;
    // Searches the whole list and not just one grid, as the three objects need not lie together.
    for (int i = 1; i < o_max; i++)
        count += o_list[i].k_idx == sword;
    EXPECT_EQ(count, 3);

    // Off the level or on no level: nothing.
    int before = o_max;
    place_random_object(&here, 0, 20, true, false, false, true, default_item_theme, 0, 0);
    place_random_object(&here, 20, 197, true, false, false, true, default_item_theme, 0, 0);
    worldpos nowhere = {3, 3, -5};
    place_random_object(&nowhere, 20, 20, true, false, false, true, default_item_theme, 0, 0);
    // An unchanged o_max shows that the refused calls did not even claim a record.
    EXPECT_EQ(o_max, before);
}

}  // namespace
