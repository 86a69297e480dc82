// The level generator on the shipped terrain and dungeon kinds: every floor
// is walled in by permanent rock and its arrival spot reaches its stairs.

#include "core/log.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/info_alloc.h"
#include "data/info_monsters.h"
#include "data/info_objects.h"
#include "data/info_terrain.h"
#include "data/init.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "monster/monster.h"
#include "monster/monster_select.h"
#include "object/object.h"
#include "script/hooks.h"
#include "script/script_host.h"
#include "support/fixtures.h"
#include "support/game_data_file.h"
#include "support/sight_bitmap.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/level_gen.h"
#include "world/rooms.h"
#include "world/towns.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

namespace {

class LevelGenTest : public ::testing::Test {
protected:
    temp_dir dir;

    void SetUp() override
    {
        log_open_at(dir.file("quorvex.log").c_str());
        ASSERT_TRUE(load_game_file(alloc_f_info, parse_f_info, "f_info.txt"));
        ASSERT_TRUE(load_game_file(alloc_d_info, parse_d_info, "d_info.txt"));
        for (int i = 0; i < WORLD_FEATURE_COUNT; i++)
            world_feature_flags[i] = f_info[i].flags;
        std::memset(wild_grid, 0, sizeof wild_grid);
        reset_server_opts();
        free_town_list();
        // Races and objects a test before this one in the same process
        // loaded go: the floors here are drawn without them, as in a
        // process of their own (a room kind's test loads its own).
        release_info_arrays(k_info, k_head, k_name, &k_text, MAX_K_IDX, INFO_TEXT_BLOCK_SIZE);
        release_info_arrays(a_info, a_head, a_name, &a_text, MAX_A_IDX, INFO_TEXT_BLOCK_SIZE);
        release_info_arrays(e_info, e_head, e_name, &e_text, MAX_E_IDX, INFO_TEXT_BLOCK_SIZE);
        release_info_arrays(r_info, r_head, r_name, &r_text, MAX_R_IDX, INFO_TEXT_BLOCK_SIZE);
        release_info_arrays(re_info, re_head, re_name, nullptr, MAX_RE_IDX, 0);
        max_k_idx = max_a_idx = max_e_idx = 0;
        for (auto [table, count] : {std::pair{&object_alloc_table, &object_alloc_count},
                                    std::pair{&monster_alloc_table, &monster_alloc_count}}) {
            if (*table)
                mem_release(*table, (int32_t)(sizeof **table * (size_t)*count));
            *table = nullptr;
            *count = 0;
        }
        o_max = 1;
        m_max = 1;
        dungeon_store_timer = 0;
        dungeon_store2_timer = 0;
    }

    void TearDown() override
    {
        for (int y = 0; y < MAX_WILD_Y; y++)
            for (int x = 0; x < MAX_WILD_X; x++) {
                level_stack_type *s = wild_grid[y][x].dungeon;
                if (!s)
                    continue;
                worldpos w = {(int16_t)x, (int16_t)y, 0};
                for (int n = 1; n <= s->floor_count; n++) {
                    worldpos f = {(int16_t)x, (int16_t)y, (int16_t)-n};
                    free_level_cave(&f);
                    s->floors[n - 1].players = 0;
                }
                remove_level_stack(&w, false);
            }
        log_close_all();
    }

    std::string log_text() { return read_file(dir.file("quorvex.log")); }

    // A dungeon of the kind whose floor n lies at depth base + n - 1.
    void make_dungeon(int sx, int kind, int base, int floors)
    {
        worldpos w = {(int16_t)sx, 1, 0};
        adddungeon(&w, base, floors, d_info[kind].flags1, d_info[kind].flags2, nullptr, nullptr,
                   false, 0);
        ASSERT_NE(wild_grid[1][sx].dungeon, nullptr);
        wild_grid[1][sx].dungeon->kind = (uint16_t)kind;
    }

    // Floors 1 to 127 of a dungeon of the kind, from two seeds each: every
    // one walled in, its arrival spot reaching its stairs.
    void every_depth_is_sound(int kind);

    level_cave generate(const worldpos &w, uint32_t seed)
    {
        Rand_quick = 0;
        Rand_index = 0;
        rand_seed_table(seed);
        dungeon_store_timer = 0;
        dungeon_store2_timer = 0;
        free_level_cave(&w);
        alloc_level_cave(&w);
        generate_cave(&w, 0);
        return find_level_cave(&w);
    }
};

bool walkable(int feat)
{
    uint32_t f = f_info[feat].flags;
    return !(f & FF_NO_WALK) || (f & FF_DOOR) || ((f & FF_TUNNELABLE) && !(f & FF_WALL));
}

// The reason a level fails, empty when it is sound.
std::string check_level(const worldpos &w, level_cave cave)
{
    stack_floor_type *fl = find_stack_floor(&w);
    int h = fl->height, wd = fl->width;
    char buf[200];
    for (int y = 0; y < h; y++)
        for (int x = 0; x < wd; x++)
            if ((y == 0 || x == 0 || y == h - 1 || x == wd - 1) &&
                cave[y][x].feature != FEAT_PERM_SOLID) {
                std::snprintf(buf, sizeof buf, "border grid (%d,%d) is feature %d", y, x,
                              (int)cave[y][x].feature);
                return buf;
            }
    int ay = level_arrive_y(&w), ax = level_arrive_x(&w);
    // A streamer laid afterwards may run over the spot; it stays ground.
    if (!walkable(cave[ay][ax].feature))
        return "arrival spot is in rock";
    std::vector<uint8_t> seen(MAX_HGT * MAX_WID, 0);
    std::vector<int> queue{ay * MAX_WID + ax};
    seen[ay * MAX_WID + ax] = 1;
    for (size_t i = 0; i < queue.size(); i++) {
        int gy = queue[i] / MAX_WID, gx = queue[i] % MAX_WID;
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                int ny = gy + dy, nx = gx + dx;
                if (ny < 0 || nx < 0 || ny >= h || nx >= wd || seen[ny * MAX_WID + nx] ||
                    !walkable(cave[ny][nx].feature))
                    continue;
                seen[ny * MAX_WID + nx] = 1;
                queue.push_back(ny * MAX_WID + nx);
            }
    }
    if (level_has_up(&w) && !seen[level_up_y(&w) * MAX_WID + level_up_x(&w)])
        return "up staircase out of reach";
    if (level_has_down(&w) && !seen[level_down_y(&w) * MAX_WID + level_down_x(&w)])
        return "down staircase out of reach";
    return sight_bitmap_mismatches();
}

uint64_t level_hash(level_cave cave)
{
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++) {
            h = (h ^ cave[y][x].feature) * 1099511628211ull;
            h = (h ^ cave[y][x].info) * 1099511628211ull;
        }
    return h;
}

} // namespace

// The dungeon kinds d_info.txt ships: every "N:" record but the wilderness
// (kind 0).
std::vector<int> shipped_dungeon_kinds()
{
    std::vector<int> kinds;
    std::string text = read_file(source_dir() + "/lib/game/d_info.txt");
    size_t at = 0;
    while ((at = text.find("\nN:", at)) != std::string::npos) {
        at += 3;
        int kind = std::atoi(text.c_str() + at);
        if (kind > 0)
            kinds.push_back(kind);
    }
    return kinds;
}

TEST(DungeonKinds, TheShippedListHoldsTheStartTownsDungeon)
{
    std::vector<int> kinds = shipped_dungeon_kinds();
    EXPECT_GE(kinds.size(), 27u);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), 30), kinds.end());
}

void LevelGenTest::every_depth_is_sound(int kind)
{
    make_dungeon(kind, kind, 1, 127);
    for (uint32_t seed : {11u, 4242u})
        for (int depth = 1; depth <= 127; depth++) {
            worldpos w = {(int16_t)kind, 1, (int16_t)-depth};
            level_cave cave = generate(w, seed * 131 + (uint32_t)depth);
            ASSERT_NE(cave, nullptr);
            std::string why = check_level(w, cave);
            ASSERT_EQ(why, "") << "kind " << kind << " depth " << depth << " seed " << seed;
            free_level_cave(&w);
        }
}

// Each kind is its own test so that the kinds run side by side.
class EveryKind : public LevelGenTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryKind, EveryDepthIsWalledInAndReachesItsStairs)
{
    int kind = GetParam();
    ASSERT_TRUE(kind < max_d_idx && d_info[kind].name) << "dungeon kind " << kind << " not loaded";
    every_depth_is_sound(kind);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::ValuesIn(shipped_dungeon_kinds()),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "kind" + std::to_string(info.param);
                         });

TEST_F(LevelGenTest, TheSameSeedBuildsTheSameFloor)
{
    make_dungeon(3, 1, 1, 60);
    for (int depth : {1, 20, 45}) {
        worldpos w = {3, 1, (int16_t)-depth};
        uint64_t a = level_hash(generate(w, 77));
        uint64_t b = level_hash(generate(w, 77));
        uint64_t c = level_hash(generate(w, 78));
        EXPECT_EQ(a, b) << depth;
        EXPECT_NE(a, c) << depth;
    }
}

TEST_F(LevelGenTest, TheLastFloorOfADungeonHasOnlyWaysUp)
{
    worldpos top = {4, 1, 0};
    adddungeon(&top, 1, 10, 0, 0, nullptr, nullptr, false, 0);
    // A new dungeon is iron-bound (no stairs up); this one lets its divers climb.
    wild_grid[1][4].dungeon->flags2 = 0;
    worldpos w = {4, 1, -10};
    for (uint32_t seed = 1; seed <= 5; seed++) {
        level_cave cave = generate(w, seed);
        int up = 0;
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++) {
                EXPECT_NE(cave[y][x].feature, FEAT_DOWN_STAIR);
                up += cave[y][x].feature == FEAT_UP_STAIR;
            }
        EXPECT_GT(up, 0);
        EXPECT_EQ(check_level(w, cave), "");
    }
}

TEST_F(LevelGenTest, TheDeepestFloorIsABareDarkArena)
{
    // Depth 196 is floor 127 of a dungeon that starts at 70.
    make_dungeon(5, 1, 70, 127);
    worldpos w = {5, 1, -127};
    level_cave cave = generate(w, 9);
    stack_floor_type *fl = find_stack_floor(&w);
    for (int y = 1; y < fl->height - 1; y++)
        for (int x = 1; x < fl->width - 1; x++) {
            EXPECT_FALSE(cave[y][x].info & (CELL_ROOM | CELL_GLOW)) << y << "," << x;
            EXPECT_EQ(cave[y][x].specials, nullptr) << y << "," << x;
            EXPECT_NE(cave[y][x].feature, FEAT_RUBBLE);
        }
    EXPECT_EQ(check_level(w, cave), "");
}

TEST_F(LevelGenTest, SizeFollowsTheKindFlags)
{
    struct {
        uint32_t flags1;
        int height, width;
    } cases[] = {{DF1_SMALLEST, 22, 66}, {DF1_BIG | DF1_SMALLEST, 66, 198}, {DF1_BIG, 66, 198}};
    int sx = 6;
    for (const auto &c : cases) {
        worldpos top = {(int16_t)sx, 1, 0};
        adddungeon(&top, 1, 5, c.flags1, 0, nullptr, nullptr, false, 0);
        for (uint32_t seed = 1; seed <= 4; seed++) {
            worldpos w = {(int16_t)sx, 1, -3};
            level_cave cave = generate(w, seed);
            stack_floor_type *fl = find_stack_floor(&w);
            EXPECT_EQ(fl->height, c.height);
            EXPECT_EQ(fl->width, c.width);
            EXPECT_EQ(check_level(w, cave), "");
        }
        sx++;
    }
}

// A list that no compaction can empty (here a level hook fills it again at
// the start of every attempt) ends the retries at the bound, and the level
// keeps the grids of its last attempt. The child's alarm turns an endless
// loop into a failure.
TEST_F(LevelGenTest, AListThatStaysFullEndsTheRetriesAtTheBound)
{
    make_dungeon(9, 1, 1, 5);
    child_result r = run_in_child([&] {
        alarm(60);
        script_state = luaL_newstate();
        lua_register(script_state, "fill_object_list", [](lua_State *) -> int {
            o_max = MAX_O_IDX;
            return 0;
        });
        add_hook(HOOK_GEN_LEVEL, "fill_object_list", "test");
        worldpos w = {9, 1, -2};
        level_cave cave = generate(w, 3);
        _exit(cave && generation_idle == 1 && check_level(w, cave).empty() ? 0 : 3);
    });
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    size_t restarts = 0;
    for (size_t at = 0; (at = r.out.find("Generation restarted (too many objects)", at)) !=
                        std::string::npos;
         at++)
        restarts++;
    EXPECT_EQ(restarts, (size_t)GEN_MAX_ATTEMPTS);
    EXPECT_NE(r.out.find("Generation of level (9,1,-2) gave up after 50 attempts: it keeps no "
                         "monsters or objects.\n"),
              std::string::npos);
}

TEST_F(LevelGenTest, AFullObjectListThrowsTheAttemptAwayAndSaysSo)
{
    make_dungeon(9, 1, 1, 5);
    worldpos w = {9, 1, -2};
    o_max = MAX_O_IDX;
    level_cave cave = generate(w, 3);
    o_max = 1;
    std::string log = log_text();
    EXPECT_NE(log.find("Generation restarted (too many objects)"), std::string::npos) << log;
    EXPECT_EQ(generation_idle, 1);
    EXPECT_EQ(check_level(w, cave), "");
}

// A floor on which no grid can take the arrival spot (and so no staircase)
// is built again; after the last attempt arrivals are scattered.
TEST_F(LevelGenTest, AFloorWithoutAnArrivalSpotIsBuiltAgain)
{
    make_dungeon(9, 1, 1, 5);
    worldpos w = {9, 1, -2};
    // Nothing counts as floor: no attempt finds a spot.
    for (int i = 0; i < WORLD_FEATURE_COUNT; i++) {
        f_info[i].flags &= ~FF_FLOOR;
        world_feature_flags[i] = f_info[i].flags;
    }
    level_cave cave = generate(w, 11);
    ASSERT_NE(cave, nullptr);
    EXPECT_EQ(generation_idle, 1);
    std::string log = log_text();
    size_t restarts = 0;
    for (size_t at = 0; (at = log.find("Generation restarted (no arrival spot)", at)) !=
                        std::string::npos;
         at++)
        restarts++;
    EXPECT_EQ(restarts, (size_t)GEN_MAX_ATTEMPTS - 1);
    EXPECT_NE(log.find("Level (9,1,-2) has no arrival spot after 50 attempts; arrivals are "
                       "scattered.\n"),
              std::string::npos);
}

// Floors with the shipped races, objects, traps and vault plans.
class ShippedDataTest : public LevelGenTest {
protected:
    void SetUp() override
    {
        LevelGenTest::SetUp();
        for (auto [alloc, parse, name] :
             {std::make_tuple(alloc_k_info, parse_k_info, "k_info.txt"),
              std::make_tuple(alloc_a_info, parse_a_info, "a_info.txt"),
              std::make_tuple(alloc_e_info, parse_e_info, "e_info.txt"),
              std::make_tuple(alloc_r_info, parse_r_info, "r_info.txt"),
              std::make_tuple(alloc_re_info, parse_re_info, "re_info.txt"),
              std::make_tuple(alloc_tr_info, parse_tr_info, "tr_info.txt"),
              std::make_tuple(alloc_v_info, parse_v_info, "v_info.txt")})
            ASSERT_TRUE(load_game_file(alloc, parse, name)) << name;
        init_other_arrays();
        init_alloc_tables();
        filter_monster_table();
        reset_monster_list();
    }
};

// The throne floors are the smallest, and one vault can fill all but a
// pocket of one: a floor whose staircase found no grid is built again, so
// every floor keeps the ways it needs, each reached from its arrival spot.
TEST_F(ShippedDataTest, ASmallFloorFilledByAVaultKeepsItsStaircases)
{
    const int kind = 11;
    ASSERT_TRUE(kind < max_d_idx && d_info[kind].name && (d_info[kind].flags1 & DF1_SMALLEST));
    every_depth_is_sound(kind);
}

// Every room kind forced on every try (0: the usual choice, with unusual
// rooms on most tries), at every depth: the border stays permanent and the
// arrival spot still reaches both staircases.
class EveryRoomKind : public ShippedDataTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ShippedDataTest::SetUp();
        cfg.dun_unusual = 5;
    }

    void TearDown() override
    {
        forced_room_kind = 0;
        ShippedDataTest::TearDown();
    }
};

TEST_P(EveryRoomKind, EveryDepthIsWalledInAndReachesItsStairs)
{
    forced_room_kind = GetParam();
    make_dungeon(2, 1, 1, 127);
    for (int depth = 1; depth <= 127; depth++) {
        worldpos w = {2, 1, (int16_t)-depth};
        level_cave cave = generate(w, 7919u * (uint32_t)depth + (uint32_t)GetParam());
        ASSERT_NE(cave, nullptr);
        std::string why = check_level(w, cave);
        if (!why.empty()) {
            std::string log = log_text();
            FAIL() << why << ": room kind " << GetParam() << " depth " << depth << "\n"
                   << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        }
        free_level_cave(&w);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryRoomKind, ::testing::Range(0, (int)ROOM_KINDS),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "room" + std::to_string(info.param);
                         });

namespace {

// What of a floor smaller than the grid array lies on or past its border:
// the border stays permanent rock, with no monster, object or special on it
// (a room beside it may take it for its wall and light it); what lies beyond
// it is no part of the floor and stays bare permanent rock; no monster or
// object of the level stands outside the floor's inner part.
std::string outside_the_border(const worldpos &w, level_cave cave)
{
    stack_floor_type *fl = find_stack_floor(&w);
    int h = fl->height, wd = fl->width;
    char buf[200];
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++) {
            if (y >= 1 && y <= h - 2 && x >= 1 && x <= wd - 2)
                continue;
            const grid_cell_type *c = &cave[y][x];
            bool beyond = y >= h || x >= wd;
            if (c->feature != FEAT_PERM_SOLID || c->occupant || c->first_object || c->specials ||
                (beyond && (c->info & (CELL_ROOM | CELL_VAULT | CELL_PERMANENT_VAULT)))) {
                std::snprintf(buf, sizeof buf,
                              "grid (%d,%d) of a %d by %d floor: feature %d, info 0x%x, occupant "
                              "%d, object %d",
                              y, x, h, wd, (int)c->feature, (unsigned)c->info, (int)c->occupant,
                              (int)c->first_object);
                return buf;
            }
        }
    for (int m = 1; m < m_max; m++) {
        const monster_type &mon = monster_list[m];
        if (mon.r_idx && mon.wpos == w && (mon.my < 1 || mon.my > h - 2 || mon.mx < 1 || mon.mx > wd - 2)) {
            std::snprintf(buf, sizeof buf, "monster %d at (%d,%d) of a %d by %d floor", m,
                          mon.my, mon.mx, h, wd);
            return buf;
        }
    }
    for (int o = 1; o < o_max; o++) {
        const object_type &obj = o_list[o];
        if (obj.k_idx && obj.wpos == w && !obj.held_by_monster &&
            (obj.iy < 1 || obj.iy > h - 2 || obj.ix < 1 || obj.ix > wd - 2)) {
            std::snprintf(buf, sizeof buf, "object %d at (%d,%d) of a %d by %d floor", o, obj.iy,
                          obj.ix, h, wd);
            return buf;
        }
    }
    return "";
}

} // namespace

// Rooms, vaults, pits, nests and caves drawn near the border of a small
// floor are cut off by it as by the grid array's own edge.
TEST_P(EveryRoomKind, ASmallFloorKeepsItsRoomsInsideItsBorder)
{
    forced_room_kind = GetParam();
    worldpos top = {3, 1, 0};
    adddungeon(&top, 1, 127, d_info[1].flags1 | DF1_SMALL, d_info[1].flags2, nullptr, nullptr,
               false, 0);
    ASSERT_NE(wild_grid[1][3].dungeon, nullptr);
    wild_grid[1][3].dungeon->kind = 1;
    for (int depth = 5; depth <= 127; depth += 4) {
        worldpos w = {3, 1, (int16_t)-depth};
        level_cave cave = generate(w, 6151u * (uint32_t)depth + (uint32_t)GetParam());
        ASSERT_NE(cave, nullptr);
        std::string why = outside_the_border(w, cave);
        if (why.empty())
            why = check_level(w, cave);
        ASSERT_EQ(why, "") << "room kind " << GetParam() << " depth " << depth;
        free_level_cave(&w);
    }
}

// A fill of one lattice rolls each grid of the mix in turn, four grids to a
// draw: the features and the generator after them are those of one
// shared_draws(100) roll a grid, for runs that end inside a draw and on its
// edge, in both modes of the generator; a mix of one feature takes no draw.
TEST(FillRolls, EachGridIsTheNextRollOfTheMix)
{
    int16_t mix[100], one[100];
    for (int i = 0; i < 100; i++) {
        mix[i] = (int16_t)(i < 37   ? FEAT_GRANITE
                           : i < 71 ? FEAT_QUARTZ
                           : i < 99 ? FEAT_MAGMA
                                    : FEAT_FLOOR);
        one[i] = FEAT_GRANITE;
    }
    for (uint8_t quick : {0, 1})
        for (int count : {1, 3, 4, 5, 198, 13068}) {
            auto start = [&] {
                Rand_quick = quick;
                Rand_value = 77u;
                Rand_index = 0;
                rand_seed_table(9001u + (uint32_t)count);
            };
            start();
            std::vector<uint8_t> plain((size_t)count);
            shared_draws rolls(100);
            for (int i = 0; i < count; i++)
                plain[(size_t)i] = (uint8_t)mix[rolls.next()];
            uint32_t after = rand_int(1 << 28);

            start();
            std::vector<uint8_t> rolled((size_t)count + 3, 0);
            roll_fill_features(mix, count, rolled.data());
            EXPECT_EQ(rand_int(1 << 28), after) << "quick " << (int)quick << ", " << count;
            for (int i = 0; i < count; i++)
                ASSERT_EQ(rolled[(size_t)i], plain[(size_t)i])
                    << "quick " << (int)quick << ", " << count << " grids, grid " << i;

            start();
            uint32_t untouched = rand_int(1 << 28);
            start();
            roll_fill_features(one, count, rolled.data());
            EXPECT_EQ(rand_int(1 << 28), untouched);
            EXPECT_TRUE(std::all_of(rolled.begin(), rolled.begin() + count,
                                    [](uint8_t f) { return f == FEAT_GRANITE; }));
        }
    Rand_quick = 0;
}
