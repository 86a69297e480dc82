// Traps: where random traps may be hung, chest traps by the chest's level,
// an administrator's chosen trap, and setting a grid trap off.
#include "trap_fixture.h"

#include "world/cave.h"
#include "data/init.h"

#include <optional>
#include <string>
#include <vector>

namespace {

struct placement_case {
    const char *name;
    uint32_t kind_flags;     // every kind 1 to 255 gets these
    int min_level;
    int feature;             // of grid (5, 5)
    bool town;               // the level is the start town's surface
    bool with_special;       // the grid already holds a sign
    uint32_t expect;         // the family the placed kind must belong to; 0: none placed
};

TEST_F(TrapTest, RandomTrapsGoOnlyWhereTheGridAndLevelAllow)
{
    const placement_case cases[] = {
        {"floor takes a floor trap", TRAP_FLOOR, 0, FEAT_FLOOR, false, false, TRAP_FLOOR},
        {"deep water counts as floor", TRAP_FLOOR, 0, FEAT_DEEP_WATER, false, false, TRAP_FLOOR},
        {"a closed door takes a door trap", TRAP_DOOR, 0, FEAT_CLOSED_DOOR, false, false, TRAP_DOOR},
        {"a secret door takes a door trap", TRAP_DOOR, 0, FEAT_SECRET_DOOR, false, false, TRAP_DOOR},
        {"a door takes no floor-only trap", TRAP_FLOOR, 0, FEAT_CLOSED_DOOR, false, false, 0},
        {"floor takes no door-only trap", TRAP_DOOR, 0, FEAT_FLOOR, false, false, 0},
        {"rubble takes none", TRAP_FLOOR | TRAP_DOOR, 0, FEAT_RUBBLE, false, false, 0},
        {"granite takes none", TRAP_FLOOR | TRAP_DOOR, 0, FEAT_GRANITE, false, false, 0},
        {"no kind is shallow enough", TRAP_FLOOR, 1, FEAT_FLOOR, false, false, 0},
        {"kinds kept for special use are never drawn", TRAP_FLOOR | TRAP_SPECIAL_GENE, 0,
         FEAT_FLOOR, false, false, 0},
        {"the start town's surface takes none", TRAP_FLOOR, 0, FEAT_FLOOR, true, false, 0},
        {"a grid with a special takes none", TRAP_FLOOR, 0, FEAT_FLOOR, false, true, 0},
    };
    for (const placement_case &k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        every_kind(k.kind_flags, k.min_level);
        cave = make_level(here, FEAT_FLOOR);
        set_grid_feature(cave, 5, 5, k.feature);
        if (k.town) {
            world_options.town_x = here.wx;
            world_options.town_y = here.wy;
        }
        if (k.with_special)
            add_grid_special(&cave[5][5], SPECIAL_SIGN);
        place_random_trap(&here, 5, 5);
        grid_special_type *t = trap_at(here, 5, 5);
        if (!k.expect) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->data.bytes[0], 0);
        EXPECT_TRUE(kinds[t->data.bytes[0]].flags & k.expect);
        EXPECT_EQ(t->data.bytes[1], 0);   // not found yet
    }
}

TEST_F(TrapTest, RandomTrapsKeepToTheLevelsDepthAndSkipTheFirstFloorOfTheDeepestTower)
{
    // Even kinds are too deep for depth 10, odd ones are not.
    for (int k = 1; k < MAX_T_IDX; k++)
        trap_kind(k, "Trap", TRAP_FLOOR, (k % 2) ? 10 : 11);
    wild_grid[here.wy][here.wx].level = 10;
    cave = make_level(here, FEAT_FLOOR);
    for (int x = 1; x <= 100; x++) {
        place_random_trap(&here, 5, x);
        grid_special_type *t = trap_at(here, 5, x);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->data.bytes[0] % 2, 1);
    }
    // The first floor of a tower at depth 200 never takes one; the next does.
    adddungeon(&here, 200, 2, 0, 0, "", "", true, 0);
    worldpos first = {here.wx, here.wy, 1}, second = {here.wx, here.wy, 2};
    make_level(first, FEAT_FLOOR);
    make_level(second, FEAT_FLOOR);
    place_random_trap(&first, 5, 5);
    place_random_trap(&second, 5, 5);
    EXPECT_EQ(trap_at(first, 5, 5), nullptr);
    EXPECT_NE(trap_at(second, 5, 5), nullptr);
    // Off the inner grids: nothing, and nothing read outside the level.
    place_random_trap(&second, 0, 5);
    place_random_trap(&second, 65, 5);
    place_random_trap(&second, 5, 197);
    EXPECT_EQ(trap_at(second, 0, 5), nullptr);
    EXPECT_EQ(trap_at(second, 65, 5), nullptr);
    EXPECT_EQ(trap_at(second, 5, 197), nullptr);
}

// While the game data holds still a level's traps draw from kept chances
// through a table run: the same kinds on the same grids, and the generator
// left as the plain rule leaves it, at every depth, for floors and doors,
// and after the kinds change between two such times.
TEST_F(TrapTest, KeptTrapChancesDrawAsThePlainRule)
{
    // Kinds of either family or both, some for special use only, of levels 0
    // to 48, with chances from none through sure to beyond sure.
    auto make_kinds = [&](int shift) {
        const uint32_t families[] = {TRAP_FLOOR, TRAP_DOOR, TRAP_FLOOR | TRAP_DOOR, TRAP_CHEST,
                                     TRAP_FLOOR | TRAP_SPECIAL_GENE};
        const int chances[] = {0, 1, 10, 35, 60, 99, 100, 150, -5};
        for (int k = 1; k < MAX_T_IDX; k++)
            trap_kind(k, "Trap", families[(k + shift) % 5], (k * 7 + shift) % 49,
                      chances[(k * 3 + shift) % 9]);
    };
    // Traps on every other grid of rows 2 to 5 (doors on row 3), seeded:
    // the kinds placed, then the generator's state.
    auto place_all = [&](int shift, int depth, bool kept) {
        fresh();
        make_kinds(shift);
        wild_grid[here.wy][here.wx].level = (int16_t)depth;
        cave = make_level(here, FEAT_FLOOR);
        for (int x = 1; x < 100; x++)
            set_grid_feature(cave, 3, x, FEAT_CLOSED_DOOR);
        Rand_quick = 0;
        // The seeding starts from wherever the index stands.
        Rand_index = 0;
        rand_seed_table(4242u + (uint32_t)depth);
        std::vector<int> placed;
        {
            std::optional<game_data_fixed_scope> scope;
            if (kept)
                scope.emplace();
            for (int y = 2; y <= 5; y++)
                for (int x = 1; x < 100; x += 2)
                    place_random_trap(&here, y, x);
        }
        for (int y = 2; y <= 5; y++)
            for (int x = 1; x < 100; x += 2) {
                grid_special_type *t = trap_at(here, y, x);
                placed.push_back(t ? t->data.bytes[0] : -1);
            }
        for (int i = 0; i < RAND_DEG; i++)
            placed.push_back((int)Rand_table[i]);
        placed.push_back(Rand_index);
        return placed;
    };
    for (int depth : {0, 3, 20, 48, 90}) {
        for (int shift : {0, 1}) {
            SCOPED_TRACE("shift " + std::to_string(shift) + ", depth " + std::to_string(depth));
            std::vector<int> plain = place_all(shift, depth, false);
            EXPECT_EQ(place_all(shift, depth, true), plain);
        }
    }
}

TEST_F(TrapTest, ALevelZeroChestOnlyGetsKindsOfLevelZero)
{
    for (int k = 1; k < MAX_T_IDX; k++)
        trap_kind(k, "Trap", TRAP_CHEST, (k % 2) ? 0 : 1);
    object_type chest = {};
    chest.level = 0;
    for (int n = 0; n < 200; n++) {
        chest.pval = 0;
        pick_object_trap(&chest);
        ASSERT_NE(chest.pval, 0);
        EXPECT_EQ(chest.pval % 2, 1) << chest.pval;
    }
    // Kinds for grids only: the chest stays as it was.
    every_kind(TRAP_FLOOR | TRAP_DOOR);
    chest.pval = 0;
    pick_object_trap(&chest);
    EXPECT_EQ(chest.pval, 0);
}

struct choice_case {
    const char *name;
    int feature;
    bool with_special;
    int kind;
    std::vector<std::string> told;
    bool placed;
};

TEST_F(TrapTest, AChosenTrapIsPlacedOrRefusedWithOneMessage)
{
    const choice_case cases[] = {
        {"a floor kind on floor", FEAT_FLOOR, false, 2, {}, true},
        {"a door kind on an open door", FEAT_OPEN_DOOR, false, 3, {}, true},
        {"a door kind on a stuck door", FEAT_DOOR_LAST, false, 3, {}, true},
        {"granite", FEAT_GRANITE, false, 2, {"Inappropriate grid feature type!"}, false},
        {"a grid with a special", FEAT_FLOOR, true, 2, {"Cave-Special already exists!"}, false},
        {"kind -5", FEAT_FLOOR, false, -5, {"Trap index is out of range!"}, false},
        {"kind 0", FEAT_FLOOR, false, 0, {"Trap index is out of range!"}, false},
        {"kind 256", FEAT_FLOOR, false, 256, {"Trap index is out of range!"}, false},
        {"a kind that does not exist", FEAT_FLOOR, false, 9,
         {"Specified no. of trap does not exist!"}, false},
        {"a floor kind on a door", FEAT_CLOSED_DOOR, false, 2,
         {"Feature type(door/floor) is not proper!"}, false},
        {"a door kind on floor", FEAT_FLOOR, false, 3,
         {"Feature type(door/floor) is not proper!"}, false},
        {"a deep kind is placed with a warning", FEAT_FLOOR, false, 4,
         {"Warning: The trap is out of depth!"}, true},
    };
    for (const choice_case &k : cases) {
        SCOPED_TRACE(k.name);
        fresh();
        trap_kind(2, "Floor Trap", TRAP_FLOOR);
        trap_kind(3, "Door Trap", TRAP_DOOR);
        trap_kind(4, "Deep Trap", TRAP_FLOOR, 30);
        cave = make_level(here, FEAT_FLOOR);
        set_grid_feature(cave, 5, 5, k.feature);
        if (k.with_special)
            add_grid_special(&cave[5][5], SPECIAL_SIGN);
        place("Admin", 5, 5);
        packet_capture cap;
        place_trap_kind(1, k.kind);
        EXPECT_EQ(parse_sent(cap.bytes()).messages, k.told);
        grid_special_type *t = trap_at(here, 5, 5);
        if (k.placed) {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->data.bytes[0], k.kind);
            EXPECT_EQ(t->data.bytes[1], 0);
        } else {
            EXPECT_EQ(t, nullptr);
        }
    }
}

TEST_F(TrapTest, HittingAGridTrapTellsThePlayerAndRevealsIt)
{
    trap_kind(46, "Rusty Lever", TRAP_FLOOR);
    draw({"....."}, 5, 3);
    place("Opener", 5, 4);
    set_trap(46, 5, 5);
    set_trap(0, 5, 6);   // a record with no kind is no trap
    packet_capture cap;
    hit_grid_trap(1, 5, 6);
    hit_grid_trap(1, 5, 7);   // no record at all
    hit_grid_trap(1, 0, 5);   // off the inner grids
    EXPECT_TRUE(parse_sent(cap.bytes()).messages.empty());
    hit_grid_trap(1, 5, 5);
    std::vector<std::string> said = parse_sent(cap.bytes()).messages;
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0], "You triggered a trap!");
    EXPECT_EQ(trap_at(here, 5, 5)->data.bytes[1], 1);
}

} // namespace
