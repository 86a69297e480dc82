// Running on hand-drawn levels that the runner remembers: corridors and
// their bends, corners, open rooms, what stops a run and what does not, the
// sector edge and the end of a run.
#include "cmd/run.h"
#include "cmd/walk.h"
#include "monster/monster_race.h"
#include "step_fixture.h"

#include <functional>
#include <set>
#include <utility>

namespace {


class RunTest : public StepTest {
public:
    using StepTest::cave;
    using StepTest::here;

protected:
    info_header_type races_head{};
    info_header_type *saved_head = nullptr;

    void SetUp() override
    {
        StepTest::SetUp();
        saved_head = r_head;
        races_head.max_records = 4;
        r_head = &races_head;
        world_feature_flags[FEAT_OPEN_DOOR] = FF_FLOOR | FF_NOTICE;
    }
    void TearDown() override
    {
        r_head = saved_head;
        StepTest::TearDown();
    }

public:
    // Drawings stand this far inside the level's outer rows and columns;
    // positions below are the drawing's own.
    static constexpr int AT = 2;

    // Draws the rows, '+' as an open door, and puts the runner at (y, x),
    // remembering every grid drawn.
    player_type *level(const std::vector<std::string> &rows, int y, int x)
    {
        draw(rows, AT, AT);
        for (size_t r = 0; r < rows.size(); r++)
            for (size_t c = 0; c < rows[r].size(); c++)
                if (rows[r][c] == '+')
                    set_grid_feature(cave, AT + r, AT + c, FEAT_OPEN_DOOR);
        player_type *p = place("Runner", AT + y, AT + x);
        for (size_t r = 0; r < rows.size(); r++)
            for (size_t c = 0; c < rows[r].size(); c++)
                p->cave_flag[AT + r][AT + c] |= GRID_REMEMBERED;
        return p;
    }

    // A visible monster of a race of the given level at (y, x).
    void monster_at(int y, int x, int race_level)
    {
        y += AT;
        x += AT;
        int m = add_monster(here, y, x);
        cave[y][x].occupant = (int16_t)m;
        r_info[1].level = (int16_t)race_level;
        Players_real[1]->mon_vis[m] = 1;
    }
};

struct run_result {
    std::set<std::pair<int, int>> visited;
    int steps = 0;
    int most_turns = 0;
};

// Starts a run and continues it as the upkeep does, until it ends; the
// grids visited are counted from (at, at).
run_result run(player_type *p, int dir, int at = 0)
{
    run_result r;
    auto visit = [&] { r.visited.insert({p->py - at, p->px - at}); };
    visit();
    p->running = 1000;
    advance_run(1, dir);
    for (int n = 0; n < 1100 && p->running && !p->new_level_flag; n++) {
        visit();
        r.most_turns = std::max<int>(r.most_turns, p->corner_turn);
        advance_run(1, 0);
    }
    visit();
    r.steps = (int)r.visited.size() - 1;
    return r;
}

// An L-shaped corridor from (1,1) east and round to the south, ending in a T
// whose arms go west and east.
const std::vector<std::string> BENDS = {
    "############",
    "#.....######",
    "#####.######",
    "#####.######",
    "#####.######",
    "###.....####",
    "############",
};

// A corridor south that forks into two openings that do not touch.
const std::vector<std::string> FORK = {
    "#######",
    "###.###",
    "###.###",
    "###.###",
    "##.#.##",
    "#.###.#",
    "#######",
};

// A room whose north wall ends at column 6.
const std::vector<std::string> ROOM = {
    "############",
    "######.....#",
    "#..........#",
    "#..........#",
    "#..........#",
    "############",
};

struct run_case {
    const char *what;
    const std::vector<std::string> *rows;
    int y, x, dir;
    std::function<void(RunTest &, player_type *)> setup;
    int want_y, want_x;   // where the run stops
    std::function<void(const run_result &)> check;
};

TEST_F(RunTest, TableOfRuns)
{
    const std::vector<std::string> door_corridor = {
        "##########",
        "#...+...##",
        "##########",
    };
    const std::vector<run_case> cases = {
        {"a corridor is followed round its bends up to the junction", &BENDS, 1, 1, 6, nullptr, 4,
         5,
         [](const run_result &r) {
             EXPECT_GE(r.most_turns, 1) << "the bend was not counted";
             EXPECT_TRUE(r.visited.count({1, 5})) << "the corner was cut without find_cut";
         }},
        {"find_cut cuts the enclosed corner", &BENDS, 1, 1, 6,
         [](RunTest &, player_type *p) { p->find_cut = 1; }, 4, 5,
         [](const run_result &r) { EXPECT_FALSE(r.visited.count({1, 5})); }},
        {"find_examine without find_cut goes the long way", &BENDS, 1, 1, 6,
         [](RunTest &, player_type *p) { p->find_examine = 1; }, 4, 5,
         [](const run_result &r) { EXPECT_TRUE(r.visited.count({1, 5})); }},
        {"a fork of two openings that do not touch stops the run", &FORK, 1, 3, 2, nullptr, 3, 3,
         nullptr},
        {"a run along a room wall stops where the wall ends", &ROOM, 2, 1, 6, nullptr, 2, 5,
         nullptr},
        {"a seen monster beside the path stops the run", &ROOM, 2, 1, 6,
         [](RunTest &t, player_type *) { t.monster_at(3, 4, 5); }, 2, 3, nullptr},
        {"a townsperson beside the path does not", &ROOM, 2, 1, 6,
         [](RunTest &t, player_type *) { t.monster_at(3, 4, 0); }, 2, 5, nullptr},
        {"an open door ahead stops the run", &door_corridor, 1, 1, 6, nullptr, 1, 3, nullptr},
        {"find_ignore_doors runs through it", &door_corridor, 1, 1, 6,
         [](RunTest &, player_type *p) { p->find_ignore_doors = 1; }, 1, 7, nullptr},
    };
    for (const run_case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        here = {10, 10, 0};
        adddungeon(&here, 1, 3, 0, 0, "", "", false, 0);
        here.wz = -1;
        player_type *p = level(*c.rows, c.y, c.x);
        if (c.setup)
            c.setup(*this, p);
        run_result r = run(p, c.dir, AT);
        EXPECT_EQ(p->py - AT, c.want_y);
        EXPECT_EQ(p->px - AT, c.want_x);
        EXPECT_EQ(p->running, 0);
        if (c.check)
            c.check(r);
    }
    here = {10, 10, 0};
}

// On the surface the sector's edge is no wall: the run steps over it into
// the next sector.
TEST_F(RunTest, TheSurfaceEdgeIsCrossed)
{
    draw({"...", "...", "..."}, 0, 49, FEAT_FLOOR);
    player_type *p = place("Runner", 2, 50);
    run(p, 8);
    EXPECT_EQ(p->new_level_flag, 1);
    EXPECT_EQ(p->wpos.wx, 10);
    EXPECT_EQ(p->wpos.wy, 11);
    EXPECT_EQ(p->py, 64);
}

// A run is at most a thousand calls long: the run command's first step
// leaves 999, and the call that brings the count to 0 takes no step.
TEST_F(RunTest, TheCountEndsARun)
{
    draw({".........."}, 5, 1, FEAT_FLOOR);
    player_type *p = place("Runner", 5, 3);
    p->energy = 1000;
    EXPECT_EQ(cmd_run(1, 6), 2);
    EXPECT_EQ(p->px, 4);
    EXPECT_EQ(p->running, 999);
    p->running = 2;
    advance_run(1, 0);
    EXPECT_EQ(p->px, 5);
    EXPECT_EQ(p->running, 1);
    advance_run(1, 0);
    EXPECT_EQ(p->px, 5);
    EXPECT_EQ(p->running, 0);
}

// Headings without a place in the compass (0, 5, or worse from a corrupted
// record) end the run where it stands, and a runner at the level's corner
// looks beyond the cells without reading outside them.
TEST_F(RunTest, RunsWithoutAHeadingEndCleanly)
{
    player_type *p = level(BENDS, 1, 1);
    p->running = 1000;
    advance_run(1, 5);
    EXPECT_EQ(p->running, 0);
    EXPECT_EQ(p->px, AT + 1);
    for (int h : {0, 5, 10, 255}) {
        SCOPED_TRACE(h);
        p->running = 1000;
        p->find_prevdir = (uint8_t)h;
        p->find_current = (uint8_t)h;
        advance_run(1, 0);
        EXPECT_EQ(p->running, 0);
        EXPECT_EQ(p->py, AT + 1);
        EXPECT_EQ(p->px, AT + 1);
    }

    fresh();
    here = {10, 10, 0};
    adddungeon(&here, 1, 3, 0, 0, "", "", false, 0);
    here.wz = -1;
    draw({"..", ".."}, 0, 0, FEAT_FLOOR);
    player_type *q = place("Cornered", 0, 0);
    q->find_examine = 1;
    run(q, 7);
    EXPECT_EQ(q->running, 0);
    EXPECT_EQ(q->py, 0);
    EXPECT_EQ(q->px, 0);
    here = {10, 10, 0};
}

} // namespace
