// Teleportation of players and monsters: the anchors, the ranges, where
// each may land, monsters that follow, the gust of wind and the searches
// that find nothing.
#include "project_fixture.h"

#include "core/level_change.h"
#include "magic/teleport.h"
#include "monster/monster_race.h"
#include "world/level_util.h"
#include "world/towns.h"

#include <set>

namespace {

// Drives the teleport calls and checks where everyone ends up. SetUp puts Ann, player 1, at (30,
// 100), and jump() moves her back there, seeds the dice and returns the distance covered, which is
// 0 when the jump was refused. A landing must leave two records in step: the coordinates kept by
// the player or monster, and the occupant of the grid, with the old grid cleared. The variables
// here and cave select the level, so tests that need other ground replace them first.
class teleport : public ProjectTest {
protected:
    player_type *ann = nullptr;
    void SetUp() override
    {
        ProjectTest::SetUp();
        static monster_race_type races[MAX_R_IDX];
        if (!r_info)
            r_info = races;
        // The race table is static and outlives a test, so race 1 is wiped each time. Without this
        // the flags and level set by the follow test would leak into the tests run after it.
        r_info[1] = monster_race_type();
        open_level();
        ann = place("Ann", 30, 100);
    }
    int distance_moved(const player_type *p, int y, int x) { return approx_distance(y, x, p->py, p->px); }
    // Teleports Ann from (30, 100) with the seed; how far she went.
    int jump(uint32_t seed, int dis)
    {
        move(ann, 30, 100);
        rand_quick_guard g(seed);
        teleport_player(1, dis);
        return distance_moved(ann, 30, 100);
    }
    // A grid names a player by his negated index and a monster by its positive one; 0 is an empty
    // grid.
    bool stands_on_own_grid(const player_type *p) { return cave[p->py][p->px].occupant == -index_of(p); }
};

TEST_F(teleport, AnAnchorHoldsWithinTwelveGrids)
{
    player_type *bob = place("Bob", 30, 112);   // 12 grids east
    bob->anti_tele = 1;
    EXPECT_TRUE(check_st_anchor(&here, 30, 100));
    EXPECT_EQ(jump(1, 10), 0);
    teleport_player_force(1, 10);
    teleport_player_to(1, 30, 80);
    teleport_player_level(1);
    EXPECT_EQ(ann->py, 30);
    EXPECT_EQ(ann->px, 100);
    // The level teleport acts by raising this flag and not by moving her at once, so her unchanged
    // position alone would not prove that it was refused.
    EXPECT_EQ(ann->new_level_flag, 0);

    move(bob, 30, 113);   // 13 grids: out of reach
    EXPECT_FALSE(check_st_anchor(&here, 30, 100));
    EXPECT_GT(jump(1, 10), 0);
    EXPECT_TRUE(stands_on_own_grid(ann));
    EXPECT_EQ(cave[30][100].occupant, 0);

    // A destination inside an anchor's reach abandons the jump.
    move(bob, 30, 140);
    for (uint32_t seed = 1; seed <= 50; seed++) {
        int d = jump(seed, 40);
        // A distance of 0 is an abandoned jump and is allowed. Ann starts 40 grids from Bob,
        // outside his reach, so it is the landing grid that is tested here and not the one she
        // leaves.
        if (d) {
            EXPECT_GT(approx_distance(ann->py, ann->px, 30, 140), ANCHOR_REACH);
        }
    }
    // A disconnected anchor holder holds nothing.
    move(bob, 30, 105);
    bob->conn = -1;
    EXPECT_FALSE(check_st_anchor(&here, 30, 100));
}

TEST_F(teleport, RangesInTheWildernessAndInTown)
{
    for (uint32_t seed = 1; seed <= 30; seed++) {
        int d = jump(seed, 100);
        EXPECT_GE(d, 20);
        EXPECT_LE(d, 40);
    }
    // In the wilderness the 100 asked for was cut to 40, and half of that was the least, giving 20
    // to 40. A town sector allows the full 100, hence 50 to 100, and the 1000 asked for below is
    // cut to 150.
    wild_grid[here.wy][here.wx].terrain = TERRAIN_TOWN;
    for (uint32_t seed = 1; seed <= 30; seed++) {
        int d = jump(seed, 100);
        EXPECT_GE(d, 50);
        EXPECT_LE(d, 100);
    }
    int widest = 0;
    for (uint32_t seed = 1; seed <= 30; seed++)
        widest = std::max(widest, jump(seed, 1000));
    EXPECT_GT(widest, 100);
    EXPECT_LE(widest, 150);
    // A distance below 1 is a jump of 1.
    for (int dis : {0, -5, INT32_MIN}) {
        // INT32_MIN has no positive counterpart in 32 bits, so the distance must be raised to 1
        // before any arithmetic that could negate it. Staying put also passes.
        int d = jump(3, dis);
        EXPECT_LE(d, 1);
    }
}

TEST_F(teleport, WhereEachMayLand)
{
    // Granite all round but Ann's grid and one grid with an object.
    cave = make_level(here, FEAT_GRANITE);
    set_grid_feature(cave, 30, 100, FEAT_FLOOR);
    set_grid_feature(cave, 30, 104, FEAT_FLOOR);
    add_object(here, 30, 104, 0);
    teleport_player(1, 10);   // walled in: gives up
    EXPECT_EQ(ann->py, 30);
    EXPECT_EQ(ann->px, 100);
    // Aims straight at the one other floor grid. She stays, so a grid with an object is no legal
    // landing even when it is the exact target.
    teleport_player_to(1, 30, 104);
    EXPECT_EQ(ann->px, 100);

    // A ghost passes into the walls.
    ann->ghost = 1;
    teleport_player(1, 10);
    EXPECT_GT(distance_moved(ann, 30, 100), 0);
    EXPECT_TRUE(stands_on_own_grid(ann));
    EXPECT_EQ(cave[ann->py][ann->px].feature, FEAT_GRANITE);

    // A dying player goes through his own anti-teleportation and an anchor.
    ann->ghost = 0;
    move(ann, 30, 100);
    ann->no_tele = 1;
    player_type *bob = place("Bob", 31, 101);
    bob->anti_tele = 1;
    teleport_player(1, 10);
    EXPECT_EQ(ann->px, 100);
    ann->death = 1;
    // Opens a strip seven rows below her, within the 10 asked for. Her own mark and Bob's anchor
    // are both still in force and just held her; her death is what now lets her through, and the
    // strip is where she must land.
    for (int x = 95; x <= 105; x++)
        set_grid_feature(cave, 37, x, FEAT_FLOOR);
    teleport_player(1, 10);
    EXPECT_EQ(ann->py, 37);
}

TEST_F(teleport, ForcedTeleportIgnoresOnlyTheOwnMark)
{
    ann->no_tele = 1;
    EXPECT_EQ(jump(2, 10), 0);
    move(ann, 30, 100);
    teleport_player_force(1, 10);
    EXPECT_GT(distance_moved(ann, 30, 100), 0);
    // The forced jump passes over the mark but must leave it set, so that later ordinary jumps are
    // still refused.
    EXPECT_EQ(ann->no_tele, 1);
    // A jail grid holds him even so.
    move(ann, 30, 100);
    cave[30][100].info |= CELL_JAIL;
    teleport_player_force(1, 10);
    EXPECT_EQ(distance_moved(ann, 30, 100), 0);
}

TEST_F(teleport, MonstersThatCanTeleportFollow)
{
    r_info[1].flags6 = RF6_TPORT;
    r_info[1].level = 100;
    int m = add_monster(here, 31, 101);
    cave[31][101].occupant = (int16_t)m;
    EXPECT_GT(jump(4, 30), 0);
    EXPECT_LE(approx_distance(monster_list[m].my, monster_list[m].mx, ann->py, ann->px), 2);
    EXPECT_EQ(cave[monster_list[m].my][monster_list[m].mx].occupant, m);
    EXPECT_EQ(cave[31][101].occupant, 0);

    struct stay_case {
        const char *name;
        int level;
        int16_t sleep;
        uint32_t flags3, flags9;
    } cases[] = {
        {"a level-1 monster", 1, 0, 0, 0},
        {"asleep", 100, 5, 0, 0},
        {"resisting", 100, 0, RF3_RES_TELE, 0},
        {"immune", 100, 0, 0, RF9_IM_TELE},
    };
    for (const stay_case &k : cases) {
        SCOPED_TRACE(k.name);
        r_info[1].level = (int16_t)k.level;
        r_info[1].flags3 = k.flags3;
        r_info[1].flags9 = k.flags9;
        monster_list[m].sleep = k.sleep;
        // Clears the grid the monster stands on now, before its coordinates are overwritten. It
        // followed Ann earlier, and putting it back at (31, 101) first would leave two grids
        // naming the same monster.
        cave[monster_list[m].my][monster_list[m].mx].occupant = 0;
        monster_list[m].my = 31;
        monster_list[m].mx = 101;
        cave[31][101].occupant = (int16_t)m;
        for (uint32_t seed = 1; seed <= 20; seed++)
            jump(seed, 30);
        EXPECT_EQ(monster_list[m].my, 31);
        EXPECT_EQ(monster_list[m].mx, 101);
    }
}

TEST_F(teleport, MonstersTeleportedAway)
{
    int m = add_monster(here, 20, 50);
    cave[20][50].occupant = (int16_t)m;
    for (uint32_t seed = 1; seed <= 20; seed++) {
        rand_quick_guard g(seed);
        int oy = monster_list[m].my, ox = monster_list[m].mx;
        ASSERT_TRUE(teleport_away(m, 20));
        int d = approx_distance(oy, ox, monster_list[m].my, monster_list[m].mx);
        EXPECT_GE(d, 10);
        EXPECT_LE(d, 20);
        EXPECT_EQ(cave[monster_list[m].my][monster_list[m].mx].occupant, m);
        EXPECT_EQ(cave[oy][ox].occupant, 0);
    }
    // Nowhere to go: false after a bounded search, nothing moved.
    fresh();
    cave = make_level(here, FEAT_GRANITE);
    m = add_monster(here, 20, 50);
    clear_grid(cave, 20, 50);
    set_grid_feature(cave, 20, 50, FEAT_FLOOR);
    cave[20][50].occupant = (int16_t)m;
    // The monster's own grid is the one floor grid on the level, so no distance can succeed. Zero,
    // negative and very large distances must also end the search and not loop on.
    for (int dis : {10, 1, 0, -3, 1000})
        EXPECT_FALSE(teleport_away(m, dis));
    EXPECT_EQ(monster_list[m].my, 20);
    EXPECT_EQ(monster_list[m].mx, 50);
    EXPECT_NE(log_text().find("no grid for monster"), std::string::npos);
    EXPECT_FALSE(teleport_away(0, 10));
    EXPECT_FALSE(teleport_away(MAX_M_IDX, 10));
}

TEST_F(teleport, TheWindOnTheNorthRow)
{
    here = {10, 63, 0};
    const char *const winds[] = {"A gust of wind blows you north.", "A gust of wind blows you east.",
                                 "A gust of wind blows you south.", "A gust of wind blows you west."};
    std::set<std::string> said;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        fresh();   // Ann on the north row again
        packet_capture cap;
        {
            rand_quick_guard g(seed);
            teleport_player_level(1);
        }
        int heard = 0;
        for (const char *w : winds)
            if (cap.bytes().find(w) != std::string::npos) {
                said.insert(w);
                heard++;
            }
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(ann->new_level_flag, 1);
        EXPECT_EQ(ann->new_level_method, ARRIVE_RANDOM);
        EXPECT_EQ(cave[30][100].occupant, 0);
        // The map of known sectors holds one bit for each sector, row after row. In row 0, for
        // example, sector 11 is bit 3 of byte 1, since 11 / 8 is 1 and 11 % 8 is 3.
        int bit = ann->wpos.wx + MAX_WILD_X * ann->wpos.wy;
        EXPECT_TRUE(ann->wild_map[bit / 8] & (1u << (bit % 8)));
        // The sum of both offsets is 1 for a single straight step; a diagonal would give 2 and no
        // move 0.
        EXPECT_EQ(std::abs(ann->wpos.wx - 10) + std::abs(ann->wpos.wy - 63), 1);
    }
    EXPECT_EQ(said, (std::set<std::string>{"A gust of wind blows you east.",
                                           "A gust of wind blows you south.",
                                           "A gust of wind blows you west."}));
    here = {10, 10, 0};
}

TEST_F(teleport, ToAGridOnASmallFloor)
{
    // A dungeon floor of 22 rows and 66 columns below the sector.
    worldpos top = here;
    adddungeon(&top, 1, 1, 0, 0, nullptr, nullptr, false, 0);
    worldpos floor_pos = {here.wx, here.wy, -1};
    stack_floor_type *floor = find_stack_floor(&floor_pos);
    ASSERT_NE(floor, nullptr);
    floor->height = 22;
    floor->width = 66;
    worldpos surface = here;
    here = floor_pos;
    cave = make_level(here, FEAT_GRANITE);
    for (int y = 1; y <= 20; y++)
        for (int x = 1; x <= 64; x++)
            set_grid_feature(cave, y, x, FEAT_FLOOR);
    player_type *deep = place("Deep", 10, 10);
    // The open grids run from row 1 to 20 and column 1 to 64, inside a border of granite. A target
    // past the corner is pulled back to it, and the landing may be one grid off, hence 19 to 20
    // and 63 to 64.
    teleport_player_to(2, 500, 1000);   // far past the floor's corner
    EXPECT_GE(deep->py, 19);
    EXPECT_LE(deep->py, 20);
    EXPECT_GE(deep->px, 63);
    EXPECT_LE(deep->px, 64);
    EXPECT_TRUE(stands_on_own_grid(deep));
    EXPECT_EQ(cave[10][10].occupant, 0);

    // No legal grid near the target: he stays where he is.
    int oy = deep->py, ox = deep->px;
    for (int y = 1; y <= 20; y++)
        for (int x = 1; x <= 30; x++)
            set_grid_feature(cave, y, x, FEAT_GRANITE);
    // The nearest floor is now at column 31, 30 columns from the target, which is too far to count
    // as near it.
    teleport_player_to(2, 1, 1);
    EXPECT_EQ(deep->py, oy);
    EXPECT_EQ(deep->px, ox);

    // Teleports on the small floor stay inside it.
    for (uint32_t seed = 1; seed <= 20; seed++) {
        rand_quick_guard g(seed);
        teleport_player(2, 150);
        EXPECT_LE(deep->py, 20);
        EXPECT_LE(deep->px, 64);
        EXPECT_TRUE(stands_on_own_grid(deep));
    }
    cave = nullptr;
    here = surface;
}

} // namespace
