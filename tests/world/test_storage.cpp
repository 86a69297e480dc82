/*
 * Checks how levels and the stacks of floors under or above a sector are created, found, counted
 * and given back. A worldpos names a sector by wx and wy and a level by wz: 0 is the surface,
 * negative values go down the sector's dungeon, positive ones up its tower. adddungeon makes the
 * floor records without any grids; alloc_level_cave then gives one level its grids,
 * find_level_cave returns them, and free_level_cave takes them back while the floor record stays.
 * A floor therefore needs its stack before it can be allocated. Tests share the global wild_grid,
 * which is indexed with wy first.
 */
#include "world_fixture.h"

#include "core/memory.h"
#include "world/grid_special.h"
#include "support/restored.h"

#include <ctime>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count of bytes handed out and not yet released.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

using Storage = WorldTest;

TEST_F(Storage, FindLevelCaveAtTheWorldsEdgesAndDepths)
{
    worldpos corner = {63, 63, 0};
    worldpos d = {5, 6, 0};
    alloc_level_cave(&corner);
    // Base level 5 and three floors, so wz -1 to -3 exist. Grids are allocated for -3 alone, which
    // keeps "floor exists" apart from "level is in memory".
    adddungeon(&d, 5, 3, 0, 0, nullptr, nullptr, false, 0);
    worldpos f3 = {5, 6, -3};
    alloc_level_cave(&f3);

    // The world is 64 sectors each way, so 63 is the last valid coordinate and 64 and -1 fall
    // outside. {5, 6, -2} is a real floor without grids, {5, 6, -4} lies below the last floor, and
    // {5, 6, 0} is a surface that was not allocated; all three give null.
    struct {
        worldpos w;
        bool found;
    } cases[] = {
        {{63, 63, 0}, true},  {{64, 0, 0}, false},  {{0, 64, 0}, false}, {{-1, 0, 0}, false},
        {{0, -1, 0}, false},  {{5, 6, -3}, true},   {{5, 6, -4}, false}, {{5, 6, -2}, false},
        {{5, 6, 1}, false},   {{5, 6, 0}, false},   {{63, 63, 1}, false},
    };
    for (auto &c : cases)
        EXPECT_EQ(find_level_cave(&c.w) != nullptr, c.found)
            << c.w.wx << "," << c.w.wy << "," << c.w.wz;

    worldpos off = {64, 0, -1};
    EXPECT_EQ(find_level_stack(&off), nullptr);
    EXPECT_EQ(find_stack_floor(&off), nullptr);
    // Floor wz -3 is floors[2], since the index is -wz - 1. The sector at wx 5, wy 6 is
    // wild_grid[6][5].
    EXPECT_EQ(find_stack_floor(&f3), &wild_grid[6][5].dungeon->floors[2]);
    worldpos deep = {5, 6, -9};
    EXPECT_EQ(find_stack_floor(&deep), nullptr);
}

TEST_F(Storage, DepthOfSurfaceTowerAndDungeon)
{
    worldpos w = {3, 4, 0};
    wild_grid[4][3].level = 17;
    adddungeon(&w, 5, 4, 0, 0, nullptr, nullptr, false, 0);
    adddungeon(&w, 10, 4, 0, 0, nullptr, nullptr, true, 0);
    // The surface takes the sector's own level. A floor's depth is the base level plus its
    // distance from the surface less one: wz -4 gives 5 + 4 - 1 = 8, and wz 3 gives 10 + 3 - 1 =
    // 12.
    struct {
        int16_t wz;
        int depth;
    } cases[] = {{0, 17}, {-1, 5}, {-4, 8}, {1, 10}, {3, 12}};
    for (auto &c : cases) {
        worldpos p = {3, 4, c.wz};
        EXPECT_EQ(worldpos_depth(&p), c.depth) << c.wz;
    }
    // A sector outside the world has depth 0 instead of reading past wild_grid.
    worldpos off = {70, 4, 0};
    EXPECT_EQ(worldpos_depth(&off), 0);
}

TEST_F(Storage, StaircaseBytesGoToSectorOrFloor)
{
    // The sector gets a dungeon of two floors and no tower, so wz 5 names nothing: writing there
    // must be dropped and reading must give 0.
    worldpos s = {2, 2, 0}, f = {2, 2, -2}, missing = {2, 2, 5};
    adddungeon(&s, 1, 2, 0, 0, nullptr, nullptr, false, 0);
    set_level_down_x(&s, 11);
    set_level_up_y(&f, 22);
    set_level_arrive_x(&f, 33);
    set_level_arrive_y(&missing, 44);
    EXPECT_EQ(wild_grid[2][2].down_x, 11);
    EXPECT_EQ(level_down_x(&s), 11);
    // The value set for wz -2 lands in the floor record at index 1, and no level had to be
    // allocated for it.
    EXPECT_EQ(wild_grid[2][2].dungeon->floors[1].up_y, 22);
    EXPECT_EQ(level_up_y(&f), 22);
    EXPECT_EQ(level_arrive_x(&f), 33);
    // Floor -2 was given 33, but the surface keeps its own arrival byte, still 0.
    EXPECT_EQ(level_arrive_x(&s), 0);
    EXPECT_EQ(level_arrive_y(&missing), 0);
}

TEST_F(Storage, WaysUpAndDown)
{
    // The two stacks are locals hung straight into the sector, so one set of three floors serves
    // the whole table and only the flag words change from row to row.
    wild_sector_type *w = &wild_grid[9][9];
    level_stack_type tower = {}, dungeon = {};
    stack_floor_type tf[3] = {}, df[3] = {};
    tower.floor_count = 3;
    tower.floors = tf;
    dungeon.floor_count = 3;
    dungeon.floors = df;

    // t1 and t2 are the tower's two flag words, d1 and d2 the dungeon's. The stair flags,
    // DF2_NO_ENTRY_STAIR and DF2_NO_EXIT_STAIR, block with mode 1 but the entry flag is ignored
    // with mode 0. The exit flag matters on floor 1, where the way out leads to the surface, and
    // not on floor 2.
    struct {
        const char *what;
        bool has_tower, has_dungeon;
        uint32_t t1, t2, d1, d2;
        int16_t wz;
        int mode;
        bool up, down;
    } cases[] = {
        {"bare surface", false, false, 0, 0, 0, 0, 0, 1, false, false},
        {"surface with both", true, true, 0, 0, 0, 0, 0, 1, true, true},
        {"no entry stair into the tower", true, true, 0, DF2_NO_ENTRY_STAIR, 0, 0, 0, 1, false, true},
        {"no entry stair, not a staircase", true, true, 0, DF2_NO_ENTRY_STAIR, 0, 0, 0, 0, true, true},
        {"no entry stair into the dungeon", true, true, 0, 0, 0, DF2_NO_ENTRY_STAIR, 0, 1, true, false},
        {"dungeon floor 1", false, true, 0, 0, 0, 0, -1, 1, true, true},
        {"dungeon floor 1, no exit stair", false, true, 0, 0, 0, DF2_NO_EXIT_STAIR, -1, 1, false, true},
        {"dungeon floor 2, no exit stair", false, true, 0, 0, 0, DF2_NO_EXIT_STAIR, -2, 1, true, true},
        {"dungeon floor 2, no travel up", false, true, 0, 0, 0, DF2_NO_TRAVEL_UP, -2, 1, false, true},
        {"dungeon, no travel up, not a staircase", false, true, 0, 0, 0, DF2_NO_TRAVEL_UP, -2, 0, true, true},
        {"iron dungeon", false, true, 0, 0, 0, DF2_IRON, -2, 0, false, true},
        {"no-up dungeon", false, true, 0, 0, DF1_NO_UP, 0, -2, 0, false, true},
        {"force-down dungeon", false, true, 0, 0, DF1_FORCE_DOWN, 0, -2, 0, false, true},
        {"dungeon bottom", false, true, 0, 0, 0, 0, -3, 0, true, false},
        {"tower floor 1", true, false, 0, 0, 0, 0, 1, 1, true, true},
        {"tower floor 1, no exit stair", true, false, 0, DF2_NO_EXIT_STAIR, 0, 0, 1, 1, true, false},
        {"tower floor 2, no travel down", true, false, 0, DF2_NO_TRAVEL_DOWN, 0, 0, 2, 1, true, false},
        {"iron tower", true, false, 0, DF2_IRON, 0, 0, 2, 0, true, false},
        {"tower top", true, false, 0, 0, 0, 0, 3, 0, false, true},
    };
    for (auto &c : cases) {
        // Flags and pointers are both rewritten for each row, so a row without a tower or dungeon
        // does not inherit one from the row before.
        w->flags = (c.has_tower ? WILD_HAS_TOWER : 0) | (c.has_dungeon ? WILD_HAS_DUNGEON : 0);
        w->tower = c.has_tower ? &tower : nullptr;
        w->dungeon = c.has_dungeon ? &dungeon : nullptr;
        tower.flags1 = c.t1;
        tower.flags2 = c.t2;
        dungeon.flags1 = c.d1;
        dungeon.flags2 = c.d2;
        worldpos p = {9, 9, c.wz};
        EXPECT_EQ(can_go_up_from(&p, c.mode), c.up) << c.what;
        EXPECT_EQ(can_go_down_from(&p, c.mode), c.down) << c.what;
    }

    w->flags = WILD_HAS_TOWER | WILD_HAS_DUNGEON;
    w->tower = &tower;
    w->dungeon = &dungeon;
    // The last row of the table left all four flag words at zero, so the answers here depend on
    // position alone: the dungeon's bottom at -3 has no way down and the tower's top at 3 no way
    // up.
    struct {
        int16_t wz;
        bool up, down;
    } stairs[] = {{0, true, true}, {-1, true, true}, {-3, true, false}, {2, true, true}, {3, false, true}};
    for (auto &s : stairs) {
        worldpos p = {9, 9, s.wz};
        EXPECT_EQ(level_has_up(&p), s.up) << s.wz;
        EXPECT_EQ(level_has_down(&p), s.down) << s.wz;
    }
    // The stack pointers are still set here. Both answers must turn false because the sector's
    // flags, not its pointers, say whether a tower or dungeon is open.
    w->flags = 0;
    worldpos surface = {9, 9, 0};
    EXPECT_FALSE(level_has_up(&surface));
    EXPECT_FALSE(level_has_down(&surface));
    // Both pointers lead to locals that end with this function, so they must not stay behind in
    // the global grid.
    w->tower = w->dungeon = nullptr;
}

TEST_F(Storage, AddDungeonByKindAndByArguments)
{
    // A rule gives first and last level, then the two flag words. Kind 3 spans 305 - 5 + 1 = 301
    // levels, more than the floor count can hold: 301 - 256 = 45. Kind 4 spans 29 - 20 + 1 = 10.
    world_dungeon_rules[3] = {5, 305, DF1_BIG, 0x4};
    world_dungeon_rules[4] = {20, 29, DF1_TOWER, 0};
    // town_list is about to point at a local array, so the previous list and its count have to be
    // put back when the test ends.
    restored<town_site_type *> kept_towns{town_list};
    restored<uint16_t> kept_town_count{town_count};
    town_site_type towns[2] = {};
    towns[0].x = 32, towns[0].y = 32;
    towns[1].x = 10, towns[1].y = 12;
    town_list = towns;
    town_count = 2;

    worldpos wild = {1, 1, 0}, town = {10, 12, 0}, start = {32, 32, 0};
    // Base level and floor count are passed as 0 because a kind other than 0 supplies them. The
    // flags argument is kept and merged with the rule's: 0x100 joins DF1_BIG.
    adddungeon(&wild, 0, 0, 0x100, 0, nullptr, nullptr, false, 3);
    level_stack_type *d = wild_grid[1][1].dungeon;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind, 3);
    EXPECT_EQ(d->base_level, 5);
    EXPECT_EQ(d->floor_count, 45);  // 301 floors wrap to 45
    EXPECT_EQ(d->flags1, 0x100u | DF1_BIG);
    EXPECT_EQ(d->flags2, 0x4u | DF2_RANDOM | DF2_IRON | DF2_IRONRND1);
    EXPECT_TRUE(wild_grid[1][1].flags & WILD_HAS_DUNGEON);

    // The kind's TOWER flag wins over the argument.
    adddungeon(&town, 0, 0, 0, 0, "abcdefghijkl", "up", false, 4);
    level_stack_type *t = wild_grid[12][10].tower;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(wild_grid[12][10].dungeon, nullptr);
    EXPECT_EQ(t->floor_count, 10);
    EXPECT_EQ(t->flags2, DF2_RANDOM | DF2_IRON | DF2_IRONFIX2);
    // Twelve letters go in and nine come out: a text that is too long is cut and still ends
    // properly.
    EXPECT_STREQ(t->text_a, "abcdefghi");
    EXPECT_STREQ(t->text_b, "up");

    // With kind 0 the base level, floor count and side come from the arguments. In this sector the
    // stack gains DF2_IRON alone, without the random flag that the two stacks above carry.
    adddungeon(&start, 1, 8, 0, 0, nullptr, nullptr, false, 0);
    level_stack_type *s = wild_grid[32][32].dungeon;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->base_level, 1);
    EXPECT_EQ(s->floor_count, 8);
    EXPECT_EQ(s->flags2, DF2_IRON);
    EXPECT_STREQ(s->text_a, "");
    // New floors start with no players and no grids; a stack costs no level memory until a floor
    // is allocated.
    for (int n = 0; n < 8; n++) {
        EXPECT_EQ(s->floors[n].players, 0);
        EXPECT_EQ(s->floors[n].cave, nullptr);
    }

    worldpos off = {64, 1, 0};
    adddungeon(&off, 1, 2, 0, 0, nullptr, nullptr, false, 0);  // refused, nothing to crash on
    // Sector (1,1) already has its dungeon from the first call, yet the unknown kind is still
    // reported in the log.
    adddungeon(&wild, 1, 2, 0, 0, nullptr, nullptr, false, 999);
    EXPECT_NE(log_text().find("adddungeon: no dungeon kind 999 at (1,1)"), std::string::npos);
}

// The town builder asks for its dungeon on every generation; a stack that is
// already there (restored with its stored floors) must stay as it is.
TEST_F(Storage, AddDungeonKeepsAnExistingStack)
{
    worldpos town = {32, 32, 0};
    adddungeon(&town, 1, 4, 0, 0, nullptr, nullptr, false, 0);
    level_stack_type *first = wild_grid[32][32].dungeon;
    worldpos f2 = {32, 32, -2};
    alloc_level_cave(&f2);
    // The player count, the allocated grids and one odd feature serve as marks that would be lost
    // if the stack were rebuilt.
    first->floors[1].players = 1;
    level_cave cave = find_level_cave(&f2);
    set_grid_feature(cave, 5, 5, 7);

    // Base level and floor count differ from the first call, so a replaced or altered stack would
    // show in the checks below.
    adddungeon(&town, 9, 30, 0, 0, nullptr, nullptr, false, 0);
    EXPECT_EQ(wild_grid[32][32].dungeon, first);
    EXPECT_EQ(first->base_level, 1);
    EXPECT_EQ(first->floor_count, 4);
    EXPECT_EQ(first->floors[1].players, 1);
    EXPECT_EQ(find_level_cave(&f2), cave);
    EXPECT_EQ(cave[5][5].feature, 7);
    // Nobody really stands there. A count left at 1 would make a later removal of this stack wait.
    first->floors[1].players = 0;
}

// Removal can take two calls. The first marks the stack as deleted and frees floors until it meets
// one with players; the stack itself goes in a later call, once that floor is empty.
TEST_F(Storage, RemovalWaitsForPlayersAndRefusesNewStacks)
{
    worldpos w = {7, 8, 0}, f1 = {7, 8, -1}, f3 = {7, 8, -3};
    // Counts are compared with this starting value, so levels that were in memory before do not
    // matter.
    int32_t levels = level_caves_in_memory;
    adddungeon(&w, 1, 3, 0, 0, nullptr, nullptr, false, 0);
    level_stack_type *d = wild_grid[8][7].dungeon;
    alloc_level_cave(&f1);
    alloc_level_cave(&f3);
    EXPECT_EQ(level_caves_in_memory, levels + 2);
    int mon = add_monster(f1, 3, 3);
    // Index 1 is wz -2, which lies between the two allocated levels. Removal working downward
    // frees -1, stops here, and leaves -3 alone.
    d->floors[1].players = 1;

    remove_level_stack(&w, false);
    EXPECT_EQ(wild_grid[8][7].dungeon, d);
    EXPECT_TRUE(d->flags2 & DF2_DELETED);
    // The sector trades one flag for the other: no new visitor finds a dungeon, while the stack
    // pointer must stay valid for whoever is still inside.
    EXPECT_FALSE(wild_grid[8][7].flags & WILD_HAS_DUNGEON);
    EXPECT_TRUE(wild_grid[8][7].flags & WILD_DUNGEON_REMOVING);
    EXPECT_EQ(find_level_cave(&f1), nullptr);  // passed before the occupied floor
    EXPECT_EQ(level_caves_in_memory, levels + 1);
    EXPECT_EQ(monster_list[mon].r_idx, 0);
    EXPECT_NE(find_level_cave(&f3), nullptr);
    EXPECT_EQ(log_text(), "Dungeon at (7,8) attempt remove\nDeleted flag\n");

    // A sector whose dungeon is still being removed takes no new one. Replacing the pointer now
    // would lose the old floors and the player counted on them.
    adddungeon(&w, 4, 9, 0, 0, nullptr, nullptr, false, 0);
    EXPECT_EQ(wild_grid[8][7].dungeon, d);
    EXPECT_FALSE(wild_grid[8][7].flags & WILD_HAS_DUNGEON);

    d->floors[1].players = 0;
    remove_level_stack(&w, false);
    EXPECT_EQ(wild_grid[8][7].dungeon, nullptr);
    EXPECT_EQ(level_caves_in_memory, levels);
    EXPECT_EQ(wild_grid[8][7].flags & (WILD_HAS_DUNGEON | WILD_DUNGEON_REMOVING), 0u);
    EXPECT_NE(log_text().find("Deleted flag\nDungeon at (7,8) removed\n"), std::string::npos);

    // Once the old stack is gone the sector is free again, and the new stack has the size asked
    // for now.
    adddungeon(&w, 4, 9, 0, 0, nullptr, nullptr, false, 0);
    ASSERT_NE(wild_grid[8][7].dungeon, nullptr);
    EXPECT_EQ(wild_grid[8][7].dungeon->floor_count, 9);

    remove_level_stack(&w, true);  // no tower: nothing, not even a log line
    EXPECT_EQ(log_text().find("Tower"), std::string::npos);
}

TEST_F(Storage, ReplaceableGrids)
{
    worldpos w = {4, 4, 0};
    level_cave c = make_level(w, FEAT_FLOOR);
    set_grid_feature(c, 5, 6, FEAT_PERM_SOLID);
    set_grid_feature(c, 5, 7, FEAT_GRANITE);
    // The plain object goes in first, so the artifact heads the pile. Neither of them protects the
    // grid; the permanent wall at (5, 6) does.
    add_object(w, 5, 8, 0);
    add_object(w, 5, 8, 12);  // an ordinary artifact on top of the pile
    EXPECT_TRUE(grid_is_replaceable(c, 5, 5));
    EXPECT_FALSE(grid_is_replaceable(c, 5, 6));
    EXPECT_TRUE(grid_is_replaceable(c, 5, 7));
    EXPECT_TRUE(grid_is_replaceable(c, 5, 8));
    // Rows run from 0 to 65, so 66 is the first one outside. Bad coordinates and a null level
    // answer false instead of being looked up.
    EXPECT_FALSE(grid_is_replaceable(c, 66, 0));
    EXPECT_FALSE(grid_is_replaceable(c, 0, -1));
    EXPECT_FALSE(grid_is_replaceable(nullptr, 1, 1));
}

TEST_F(Storage, AllocationIsZeroedAndKeepsALevelInMemory)
{
    worldpos w = {0, 0, 0};
    int32_t levels = level_caves_in_memory;
    alloc_level_cave(&w);
    level_cave c = find_level_cave(&w);
    ASSERT_NE(c, nullptr);
    // Checks all 66 by 198 grids, because the rest of the world code reads zero as "no object, no
    // occupant, no specials".
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++) {
            const grid_cell_type &g = c[y][x];
            ASSERT_TRUE(g.info == 0 && g.feature == 0 && g.first_object == 0 && g.occupant == 0 &&
                        g.specials == nullptr && g.effect == 0);
        }
    set_grid_feature(c, 65, 197, 3);  // the last grid is ours to write
    alloc_level_cave(&w);    // a second allocation keeps what is there
    EXPECT_EQ(find_level_cave(&w), c);
    EXPECT_EQ(c[65][197].feature, 3);

    worldpos nofloor = {0, 0, -1};
    // A failed allocation must not be counted either: the total below has risen by one, for the
    // surface.
    alloc_level_cave(&nofloor);  // no dungeon here: nothing to allocate
    EXPECT_EQ(find_level_cave(&nofloor), nullptr);
    EXPECT_EQ(level_caves_in_memory, levels + 1);
    free_level_cave(&w);
    // Freeing again is harmless, and the counter must drop once, not twice.
    free_level_cave(&w);
    EXPECT_EQ(level_caves_in_memory, levels);
}

// A row laid at once gives its grids the features and sight bits that grid
// by grid would, the grids beside the run untouched: runs inside one word of
// the bitmap, across a word's end and to the row's last grid.
TEST_F(Storage, ARowOfFeaturesIsLaidAsGridByGrid)
{
    worldpos a = {0, 0, 0}, b = {1, 0, 0};
    alloc_level_cave(&a);
    alloc_level_cave(&b);
    level_cave ca = find_level_cave(&a), cb = find_level_cave(&b);
    ASSERT_TRUE(ca && cb);
    // Open and solid grids everywhere first, so the run must clear bits too.
    set_all_grid_features(ca, FEAT_FLOOR);
    set_all_grid_features(cb, FEAT_FLOOR);
    // Columns covered: 1 to 196 leaves both ends of the row alone, 60 to 69 crosses column 64, 127
    // to 197 starts on the last column before 128 and reaches the row's end, and 64 to 127 starts
    // and stops exactly on multiples of 64.
    const struct {
        int y, x0, n;
    } runs[] = {{1, 1, 196}, {2, 3, 5}, {3, 60, 10}, {4, 127, 71}, {5, 0, 198}, {6, 64, 64}};
    uint8_t feats[MAX_WID];
    for (const auto &r : runs) {
        for (int i = 0; i < r.n; i++)
            feats[i] = (uint8_t)((i * 7 + r.y) % 3 == 0 ? FEAT_FLOOR : FEAT_PERM_SOLID);
        // feats[0] belongs to column x0, not to column 0. The second level gets the same values
        // one grid at a time as the yardstick.
        set_grid_row_features(ca, r.y, r.x0, r.n, feats);
        for (int i = 0; i < r.n; i++)
            set_grid_feature(cb, r.y, r.x0 + i, feats[i]);
    }
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++) {
            ASSERT_EQ(ca[y][x].feature, cb[y][x].feature) << y << "," << x;
            ASSERT_EQ(grid_lets_sight_pass(ca, y, x), grid_lets_sight_pass(cb, y, x)) << y << "," << x;
        }
    free_level_cave(&a);
    free_level_cave(&b);
}

TEST_F(Storage, FreeingAFloorTakesItsThingsAndKeepsItsCounts)
{
    worldpos w = {20, 21, 0}, f = {20, 21, -1}, other = {20, 21, -2};
    adddungeon(&w, 1, 2, 0, 0, nullptr, nullptr, false, 0);
    make_level(f, FEAT_FLOOR);
    make_level(other, FEAT_FLOOR);
    // The monster and object on the level to be freed are added first and so take the lower slots;
    // those on the other floor must move down when these go.
    int here = add_monster(f, 4, 4), there = add_monster(other, 4, 4);
    int obj = add_object(f, 6, 6, 0), kept = add_object(other, 6, 6, 0);
    level_cave c = find_level_cave(&f);
    for (int k = 0; k < 2; k++) {
        // The test keeps no pointer to these two records. Once linked into the grid's list they
        // belong to the level, which has to release the whole chain when it is freed.
        grid_special_type *s = (grid_special_type *)mem_allocate(sizeof(grid_special_type));
        std::memset(s, 0, sizeof *s);
        s->next = c[9][9].specials;
        c[9][9].specials = s;
    }
    // The floor record is part of the stack, not of the grids, so this pointer stays good after
    // the level is freed and last_used can still be read.
    stack_floor_type *floor = find_stack_floor(&f);
    floor->last_used = 1234;

    free_level_cave(&f);
    EXPECT_EQ(find_level_cave(&f), nullptr);
    // Both lists are packed afterwards: what the other level holds moves
    // down into the freed slots.
    (void)here;
    (void)there;
    (void)kept;
    // m_max and o_max are one past the last used slot: 2 means a single entry, in slot 1.
    EXPECT_EQ(m_max, 2);
    EXPECT_NE(monster_list[1].r_idx, 0);
    EXPECT_EQ(monster_list[1].wpos, other);
    EXPECT_EQ(o_max, 2);
    // obj is the slot of the freed object. It now holds the one from the other floor, so an index
    // kept across free_level_cave may name a different thing.
    EXPECT_EQ(o_list[obj].k_idx, 1);
    EXPECT_TRUE(o_list[obj].wpos == other);
    EXPECT_EQ(floor->last_used, 1234);
    free_level_cave(&f);  // already gone: nothing happens
}

// Bytes now handed out by the heap. The address sanitizer puts its own allocator in place of
// malloc, so in such a build the count has to come from there and not from the C library.
static size_t allocated_bytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

TEST_F(Storage, TwoHundredLevelsGiveTheirMemoryBack)
{
    const size_t level_bytes = (size_t)MAX_HGT * MAX_WID * sizeof(grid_cell_type);
    size_t before = allocated_bytes();
    for (int i = 0; i < 200; i++) {
        // Spreads the levels over separate sectors, 64 to a row: i = 130 gives wx 2, wy 2.
        worldpos w = {(int16_t)(i % 64), (int16_t)(i / 64), 0};
        make_level(w, FEAT_FLOOR);
    }
    size_t peak = allocated_bytes();
    // A lower bound, since the grids are the least that a level takes; other storage may come on
    // top.
    EXPECT_GE(peak - before, 200 * level_bytes);
    for (int i = 0; i < 200; i++) {
        worldpos w = {(int16_t)(i % 64), (int16_t)(i / 64), 0};
        free_level_cave(&w);
    }
    size_t after = allocated_bytes();
    // The sizes are unsigned, so a heap that ended smaller than it began must not be subtracted.
    // The slack is a quarter of one level, which means that even one level kept out of 200 fails
    // the test.
    EXPECT_LT(after > before ? after - before : 0, level_bytes / 4);
}

}  // namespace
