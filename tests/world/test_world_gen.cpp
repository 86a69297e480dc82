// A new world: terrain grown from the seed, the five towns, the sector
// levels, the wilderness dungeons, and the later changes administrators ask
// for.
#include "core/rand.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "data/parse.h"
#include "world/level_util.h"
#include "world/world_gen.h"
#include "world_fixture.h"

#include <cstdio>
#include <set>
#include <tuple>

namespace {

// Fills the dungeon table from the game's own d_info.txt; the table has to be allocated before the
// parser can write to it. The function returns nothing because gtest's fatal checks only work in
// void functions, so a missing file or a parse error is reported as a test failure.
void load_shipped_dungeons()
{
    alloc_d_info();
    std::string path = source_dir() + "/lib/game/d_info.txt";
    FILE *fp = std::fopen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    char buf[PARSE_LINE_SIZE] = {};
    ASSERT_EQ(parse_d_info(fp, buf), 0);
    std::fclose(fp);
}

// A copy of everything that world making decides. Plain values are stored instead of pointers,
// because the next make_world() replaces the grid and the town list they came from. Terrain and
// level are row by row, so sector (x, y) is entry y * MAX_WILD_X + x.
struct world_snapshot {
    std::vector<int> terrain;
    std::vector<int> level;
    // Column, row and type, in the order of town_list, so a change in the order of placement
    // counts as a difference too.
    std::vector<std::tuple<int, int, int>> towns;
    std::vector<std::tuple<int, int, int, int>> stacks; // x, y, kind, tower
    bool operator==(const world_snapshot &o) const
    {
        return terrain == o.terrain && level == o.level && towns == o.towns && stacks == o.stacks;
    }
};

class WorldGen : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The start town's place is fixed here, and the rules test expects to find it at (32, 32).
        cfg.town_x = 32;
        cfg.town_y = 32;
        cfg.town_base = 0;
        load_shipped_dungeons();
    }

    // What start-up does for a new world, from fixed seeds.
    world_snapshot make_world(uint32_t seed)
    {
        // Clears away the previous world first, which lets one test make several in a row. The log
        // is then opened again, as the rules test reads it back once its worlds are made.
        TearDown();
        log_open_at(dir.file("quorvex.log").c_str());
        reset_world_grid();
        // The normal generator is put in the same state for every call, with a constant seed. What
        // still differs between two worlds is then due to world_seed alone.
        Rand_quick = 0;
        Rand_index = 0;
        rand_seed_table(12345);
        world_seed = seed;
        // The order matters: terrain is grown first, towns and dungeons are set into it, and the
        // distances come last because they are measured from the towns.
        grow_world_terrain();
        place_towns_and_dungeons();
        fill_town_distance(0, 0);
        world_snapshot s;
        for (int y = 0; y < MAX_WILD_Y; y++)
            for (int x = 0; x < MAX_WILD_X; x++) {
                s.terrain.push_back(wild_grid[y][x].terrain);
                s.level.push_back(wild_grid[y][x].level);
                // The final number tells the two kinds of stack apart, 0 for a dungeon and 1 for a
                // tower, so a swap between them is noticed.
                if (wild_grid[y][x].dungeon)
                    s.stacks.emplace_back(x, y, wild_grid[y][x].dungeon->kind, 0);
                if (wild_grid[y][x].tower)
                    s.stacks.emplace_back(x, y, wild_grid[y][x].tower->kind, 1);
            }
        for (int i = 0; i < town_count; i++)
            s.towns.emplace_back(town_list[i].x, town_list[i].y, town_list[i].type);
        return s;
    }
};

TEST_F(WorldGen, OneSeedGivesOneWorldAndAnotherSeedAnother)
{
    world_snapshot a = make_world(4242);
    world_snapshot b = make_world(4242);
    world_snapshot c = make_world(999);
    EXPECT_EQ(a.terrain, b.terrain);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.towns, b.towns);
    EXPECT_EQ(a.stacks, b.stacks);
    // Only the terrain is required to differ between seeds.
    EXPECT_NE(a.terrain, c.terrain);
    // Guards the comparison of stacks above, which two empty lists would also pass.
    EXPECT_FALSE(a.stacks.empty());
}

TEST_F(WorldGen, TerrainTownsLevelsAndDungeonsFollowTheWorldRules)
{
    for (uint32_t seed : {1u, 77u, 123456u, 268435455u}) {
        // Adds the seed to any failure message below, since all four worlds go through the same
        // checks.
        SCOPED_TRACE(seed);
        make_world(seed);
        // No growth band or undecided sector is left.
        for (int y = 0; y < MAX_WILD_Y; y++)
            for (int x = 0; x < MAX_WILD_X; x++) {
                int t = wild_grid[y][x].terrain;
                EXPECT_TRUE(t != 4 && t != 5 && t != 6 && t != 8 && t != 9 && t != 16)
                    << t << " at " << x << "," << y;
            }
        // The start town first, then one town of each other kind, far apart.
        ASSERT_EQ(town_count, 5);
        EXPECT_EQ(town_list[0].x, 32);
        EXPECT_EQ(town_list[0].y, 32);
        EXPECT_EQ(town_list[0].type, 1);
        for (int i = 0; i < town_count; i++) {
            // The types run from 1 to 5 in list order: entry 0 is type 1, entry 1 is type 2, and
            // entry 4 is type 5.
            EXPECT_EQ(town_list[i].type, i == 0 ? 1 : i + 1);
            EXPECT_EQ(wild_grid[town_list[i].y][town_list[i].x].terrain, TERRAIN_TOWN);
            // A town's own sector carries the town's base level and not a distance, which is why
            // the level check further down leaves out sectors with a town.
            EXPECT_EQ(wild_grid[town_list[i].y][town_list[i].x].level, town_list[i].baselevel);
            // Stopping at i compares each pair of towns once and never a town with itself.
            for (int j = 0; j < i; j++)
                EXPECT_GE(approx_distance(town_list[i].y, town_list[i].x, town_list[j].y,
                                          town_list[j].x),
                          8);
        }
        // Every other sector has its distance to the nearest town.
        for (int y = 0; y < MAX_WILD_Y; y++)
            for (int x = 0; x < MAX_WILD_X; x++)
                if (town_index_at(x, y) < 0) {
                    int lev = wild_grid[y][x].level;
                    EXPECT_TRUE(lev >= 1 && lev <= 100);
                    EXPECT_EQ(lev, nearest_town_distance(x, y));
                }
        // Wilderness dungeons stay clear of towns; the towns' own kinds are
        // never placed out there.
        for (int y = 0; y < MAX_WILD_Y; y++)
            for (int x = 0; x < MAX_WILD_X; x++) {
                const wild_sector_type *w = &wild_grid[y][x];
                // A sector may hold a dungeon or a tower but not both, so the next line can take
                // whichever exists.
                EXPECT_FALSE(w->dungeon && w->tower);
                const level_stack_type *s = w->dungeon ? w->dungeon : w->tower;
                if (!s)
                    continue;
                EXPECT_FALSE(dungeon_kind_belongs_to_town(s->kind)) << s->kind;
                for (int i = 0; i < town_count; i++)
                    EXPECT_GT(approx_distance(y, x, town_list[i].y, town_list[i].x), 2);
            }
    }
    EXPECT_NE(log_text().find("Dungeon 1 is generated in"), std::string::npos);
}

TEST_F(WorldGen, NeighbouringTownsOfLevelZeroDoNotTrapTheDistanceWalk)
{
    reset_world_grid();
    add_town(32, 33, 0, 0, 0);
    add_town(33, 33, 0, 0, 0);
    fill_town_distance(0, 0);
    EXPECT_EQ(wild_grid[32][32].level, 0);
    EXPECT_EQ(wild_grid[32][33].level, 0);
    EXPECT_EQ(wild_grid[0][0].level, 64);
    EXPECT_EQ(wild_grid[63][63].level, 60);
}

TEST_F(WorldGen, AddTownRefusesSectorsOffTheGridAndUnknownKinds)
{
    reset_world_grid();
    add_town(64, 0, 1, 0, 0);
    add_town(0, -1, 1, 0, 0);
    add_town(5, 5, 1, 0, 6);
    EXPECT_EQ(town_count, 1);
    EXPECT_NE(log_text().find("add_town: refused"), std::string::npos);
}

TEST_F(WorldGen, MissingDungeonsArePlacedOnceAndNeverOnTopOfAnother)
{
    make_world(4242);
    // Dungeons and towers are counted separately, so one added to an occupied sector would still
    // raise the total.
    size_t before = 0;
    for (int y = 0; y < MAX_WILD_Y; y++)
        for (int x = 0; x < MAX_WILD_X; x++)
            before += (wild_grid[y][x].dungeon != nullptr) + (wild_grid[y][x].tower != nullptr);
    place_missing_dungeons();
    size_t after = 0;
    for (int y = 0; y < MAX_WILD_Y; y++)
        for (int x = 0; x < MAX_WILD_X; x++) {
            EXPECT_FALSE(wild_grid[y][x].dungeon && wild_grid[y][x].tower);
            after += (wild_grid[y][x].dungeon != nullptr) + (wild_grid[y][x].tower != nullptr);
        }
    // Every kind that world making placed is there already.
    EXPECT_EQ(after, before);
}

TEST_F(WorldGen, RevealWorldMapMarksRectanglesAndCircles)
{
    player_type *p = add_player("Scout", {32, 32, 0});
    // Reads one bit of the player's map, which has 64 sectors to a row and the lowest bit first.
    // For (62, 62) the bit is 62 * 64 + 62 = 4030, which is byte 503, bit 6.
    auto known = [p](int x, int y) {
        int bit = y * 64 + x;
        return (p->wild_map[bit >> 3] >> (bit & 7)) & 1;
    };
    // A rectangle starts at the given corner and is cut off at the edge of the world: 5 by 5 from
    // (62, 62) leaves only columns and rows 62 and 63.
    EXPECT_TRUE(reveal_world_map(1, 62, 62, 5, 5));
    EXPECT_TRUE(known(63, 63));
    EXPECT_TRUE(known(62, 62));
    EXPECT_FALSE(known(61, 62));
    // All of this area is known already, and the result is true only when something new was
    // revealed.
    EXPECT_FALSE(reveal_world_map(1, 62, 62, 2, 2));

    // A width of 0 asks for a circle around the point, with the last number as its radius.
    EXPECT_TRUE(reveal_world_map(1, 10, 10, 0, 3));
    EXPECT_TRUE(known(10, 12));
    // Row 13 is exactly 3 away, so a radius of 3 reaches distance 2 and stops short of 3 itself.
    EXPECT_FALSE(known(10, 13));
    EXPECT_FALSE(reveal_world_map(1, 10, 10, 0, 3));
    // No player 7 was added, so there is no map to mark.
    EXPECT_FALSE(reveal_world_map(7, 10, 10, 0, 3));
}

TEST_F(WorldGen, SelfSpreadingRegionsAndFloodsOffTheGridDoNothing)
{
    reset_world_grid();
    for (int y = 0; y < MAX_WILD_Y; y++)
        for (int x = 0; x < MAX_WILD_X; x++)
            wild_grid[y][x].terrain = TERRAIN_GRASS;
    rand_quick_guard g(5);
    // Both terrains are grass, so a sector already taken looks just like one still to be taken.
    // The call has to end all the same and leave the grass as it was.
    grow_region(3, 3, TERRAIN_GRASS, TERRAIN_GRASS, 30);
    EXPECT_EQ(wild_grid[3][3].terrain, TERRAIN_GRASS);
    // The last two numbers are the starting point, and column -1 is off the grid, so the result is
    // 0. The next call starts on grass at (0, 0) and gives 1.
    EXPECT_EQ(flood_replace(1, 2, 3, 4, -1, 0), 0);
    EXPECT_EQ(flood_replace(1, 2, TERRAIN_GRASS, 4, 0, 0), 1);
}

}  // namespace
