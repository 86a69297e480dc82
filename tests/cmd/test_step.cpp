// One step of a player on hand-drawn levels, the walk and stair commands
// around it, and the level change that the tick carries out.
#include "cmd/move.h"
#include "cmd/walk.h"
#include "core/level_change.h"
#include "core/rand.h"
#include "step_fixture.h"
#include "support/packet_capture.h"
#include "world/level_util.h"
#include "world/los.h"

#include <cmath>
#include <functional>
#include <map>

namespace {

struct step_case {
    const char *what;
    int east;                                   // feature east of the walker
    std::function<void(StepTest &, player_type *)> setup;
    int want_x;                                 // the walker's column afterwards
};

TEST_F(StepTest, TableOfStepsEast)
{
    const int floor = FEAT_FLOOR;
    const std::vector<step_case> cases = {
        {"open floor", floor, nullptr, 6},
        {"granite", FEAT_GRANITE, nullptr, 5},
        {"closed door", FEAT_DOOR, nullptr, 5},
        {"deep water is always enterable", FEAT_WATER_DEEP, nullptr, 6},
        {"a tree stops a walker", FEAT_TREE, nullptr, 5},
        {"a tree lets one who passes trees through", FEAT_TREE,
         [](StepTest &, player_type *p) { p->pass_trees = 1; }, 6},
        {"store entrance", FEAT_STORE, nullptr, 6},
        {"a standing player is bumped", floor,
         [](StepTest &t, player_type *) { t.place("Stander", 5, 6); }, 5},
        {"a player walking the other way swaps", floor,
         [](StepTest &t, player_type *) { t.place("Comer", 5, 6)->last_dir = 4; }, 6},
        {"an away player refuses the swap", floor,
         [](StepTest &t, player_type *) {
             player_type *q = t.place("Comer", 5, 6);
             q->last_dir = 4;
             q->afk = 1;
         },
         5},
        {"a dungeon master is always swapped with", floor,
         [](StepTest &t, player_type *) { t.place("Master", 5, 6)->admin_dm = 1; }, 6},
        {"a monster is attacked, not entered", floor,
         [](StepTest &t, player_type *) {
             t.cave[5][6].occupant = (int16_t)t.add_monster(t.here, 5, 6);
         },
         5},
        {"a dungeon master changes places with a monster", floor,
         [](StepTest &t, player_type *p) {
             p->admin_dm = 1;
             t.cave[5][6].occupant = (int16_t)t.add_monster(t.here, 5, 6);
         },
         6},
        {"a dungeon master walks through granite", FEAT_GRANITE,
         [](StepTest &, player_type *p) { p->admin_dm = 1; }, 6},
        {"nothing passes permanent rock", FEAT_PERM_SOLID,
         [](StepTest &, player_type *p) { p->admin_dm = 1; }, 5},
    };
    for (const step_case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        world_feature_flags[FEAT_GRANITE] = NO_WALK;
        world_feature_flags[FEAT_DOOR] = NO_WALK;
        world_feature_flags[FEAT_TREE] = NO_WALK;
        world_feature_flags[FEAT_STORE] = FF_FLOOR;
        world_feature_flags[FEAT_WATER_DEEP] = NO_WALK;
        player_type *p = corridor(c.east);
        if (c.setup)
            c.setup(*this, p);
        int other = occupant(5, 6);
        step_player(1, 6, 0);
        EXPECT_EQ(p->px, c.want_x);
        EXPECT_EQ(p->py, 5);
        EXPECT_EQ(occupant(5, p->px), -1);
        if (c.want_x == 6)
            EXPECT_EQ(occupant(5, 5), other);   // empty, or the one swapped with
        else
            EXPECT_EQ(occupant(5, 6), other);   // whoever stood there still does
        if (other < 0) {
            player_type *q = Players_real[-other];
            EXPECT_EQ(q->px, c.want_x == 6 ? 5 : 6);
        } else if (other > 0) {
            EXPECT_EQ(monster_list[other].mx, c.want_x == 6 ? 5 : 6);
        }
    }
}

TEST_F(StepTest, AnUnseenWallIsRememberedOnTheFirstBump)
{
    player_type *p = corridor(FEAT_GRANITE);
    ASSERT_FALSE(remembered(p, 5, 6));
    step_player(1, 6, 0);
    EXPECT_TRUE(remembered(p, 5, 6));
    EXPECT_EQ(p->px, 5);
}

TEST_F(StepTest, DirectionsOutsideOneToNineAreRefused)
{
    player_type *p = corridor(FEAT_FLOOR);
    for (int dir : {0, 10, -1, 255, 1 << 20}) {
        step_player(1, dir, 0);
        cmd_walk(1, dir, 0);
        EXPECT_EQ(cmd_run(1, dir), 2);
        EXPECT_EQ(p->px, 5) << dir;
        EXPECT_EQ(p->py, 5) << dir;
    }
    EXPECT_EQ(p->energy, 1000);
}

// Direction 5, or 0 for none, points at the walker's own grid: he holds
// still. He never meets himself there (no swap with himself), nothing is
// charged, and the next walk east is an ordinary step.
TEST_F(StepTest, TowardsHisOwnGridHeHoldsStill)
{
    struct own_grid_case {
        const char *what;
        std::function<void(player_type *)> act;
    };
    const std::vector<own_grid_case> cases = {
        {"walk 5", [](player_type *) { cmd_walk(1, 5, 0); }},
        {"walk 0", [](player_type *) { cmd_walk(1, 0, 0); }},
        {"confused walk 5",
         [](player_type *p) {
             p->confused = 1;
             cmd_walk(1, 5, 0);
             p->confused = 0;
         }},
        {"step 5", [](player_type *) { step_player(1, 5, 0); }},
        {"step 0", [](player_type *) { step_player(1, 0, 0); }},
        {"run 5", [](player_type *) { EXPECT_EQ(cmd_run(1, 5), 2); }},
        {"run 0", [](player_type *) { EXPECT_EQ(cmd_run(1, 0), 2); }},
    };
    packet_capture sent;
    for (const own_grid_case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        player_type *p = corridor(FEAT_FLOOR);
        p->last_dir = 4;
        sent.clear();
        c.act(p);
        std::string said = sent.bytes();
        EXPECT_EQ(said.find("switch places"), std::string::npos);
        EXPECT_EQ(p->py, 5);
        EXPECT_EQ(p->px, 5);
        EXPECT_EQ(occupant(5, 5), -1);
        EXPECT_EQ(p->energy, 1000);
        EXPECT_EQ(p->last_dir, 4);
        cmd_walk(1, 6, 0);
        EXPECT_EQ(p->px, 6);
        EXPECT_EQ(occupant(5, 6), -1);
        EXPECT_EQ(p->energy, 1000 - SURFACE_TURN);
    }
}

TEST_F(StepTest, WalkingCostsAFullTurnEvenIntoAWall)
{
    player_type *p = corridor(FEAT_GRANITE);
    cmd_walk(1, 6, 0);
    EXPECT_EQ(p->energy, 1000 - SURFACE_TURN);
    EXPECT_EQ(p->px, 5);
    cmd_walk(1, 4, 0);
    EXPECT_EQ(p->energy, 1000 - 2 * SURFACE_TURN);
    EXPECT_EQ(p->px, 4);

    p->new_level_flag = 1;   // a pending level change holds every step
    cmd_walk(1, 4, 0);
    EXPECT_EQ(p->px, 4);
}

TEST_F(StepTest, ARunBegunWithTooLittleEnergyIsQueued)
{
    player_type *p = corridor(FEAT_FLOOR);
    p->energy = SURFACE_TURN;   // a run needs 6/5 of a turn at speed 5
    EXPECT_EQ(cmd_run(1, 4), 0);
    EXPECT_EQ(p->px, 5);
    p->energy = 1000;
    EXPECT_EQ(cmd_run(1, 4), 2);
    EXPECT_EQ(p->px, 4);
    EXPECT_EQ(p->energy, SURFACE_TURN);
}

TEST_F(StepTest, WalkingOffASectorEdgeRequestsTheNextSector)
{
    draw({"...", "..."}, 9, 0, FEAT_FLOOR);
    player_type *p = place("Edge", 10, 1);
    p->energy = 1000;
    step_player(1, 4, 0);
    EXPECT_EQ(p->wpos, (worldpos{9, 10, 0}));
    EXPECT_EQ(p->px, 196);
    EXPECT_EQ(p->py, 10);
    EXPECT_EQ(p->energy, 1000 - SURFACE_TURN);
    EXPECT_EQ(p->new_level_flag, 1);
    EXPECT_EQ(p->new_level_method, 4);
    EXPECT_EQ(cave[10][1].occupant, 0);

    // The world's own edge: no crossing, no cost.
    fresh();
    here = {0, 10, 0};
    draw({"...", "..."}, 9, 0, FEAT_FLOOR);
    player_type *q = place("World", 10, 1);
    q->energy = 1000;
    step_player(1, 4, 0);
    EXPECT_EQ(q->wpos, here);
    EXPECT_EQ(q->px, 1);
    EXPECT_EQ(q->energy, 1000);
    EXPECT_EQ(q->new_level_flag, 0);
}

TEST_F(StepTest, WhatEachFormMayEnter)
{
    player_type *p = corridor(FEAT_FLOOR);
    world_feature_flags[100] = 0x8 | NO_WALK;   // passable by ghosts
    world_feature_flags[101] = 0x80 | NO_WALK;  // by fliers
    world_feature_flags[102] = 0x10000;          // a web
    EXPECT_FALSE(player_can_pass_feature(1, 100));
    p->ghost = 1;
    EXPECT_TRUE(player_can_pass_feature(1, 100));
    p->ghost = 0;
    EXPECT_FALSE(player_can_pass_feature(1, 101));
    p->fly = 1;
    EXPECT_TRUE(player_can_pass_feature(1, 101));
    EXPECT_FALSE(player_can_pass_feature(1, 102));
    EXPECT_TRUE(player_can_pass_feature(1, 85));   // lava
    EXPECT_FALSE(player_can_pass_feature(99, FEAT_FLOOR));
}

TEST_F(StepTest, TheStairsDownRequestTheLevelBelow)
{
    adddungeon(&here, 1, 3, 0, 0, "", "", false, 0);
    player_type *p = corridor(FEAT_FLOOR);
    adjust_level_players(&here, 1, true);

    // Not on a staircase: refused, and the refusal still costs the turn.
    cmd_go_down(1);
    EXPECT_EQ(p->wpos.wz, 0);
    EXPECT_EQ(p->energy, 1000 - SURFACE_TURN);
    EXPECT_EQ(p->new_level_flag, 0);
    cmd_go_up(1);   // nothing above: refused for free
    EXPECT_EQ(p->energy, 1000 - SURFACE_TURN);

    set_grid_feature(cave, 5, 5, FEAT_DOWN);
    cmd_go_down(1);
    EXPECT_EQ(p->wpos.wz, -1);
    EXPECT_EQ(p->new_level_flag, 1);
    EXPECT_EQ(p->new_level_method, 1);
    EXPECT_EQ(cave[5][5].occupant, 0);
    EXPECT_EQ(level_player_count(&p->wpos), 1);
    EXPECT_EQ(level_player_count(&here), 0);
}

// Climbing and descending, from the floors of a tower and a dungeon of the
// same sector: where each way ends, what it says and whether it is charged.
TEST_F(StepTest, StairsBothWays)
{
    constexpr int FEAT_UP = 6;
    enum { UP, DOWN };
    struct stair_case {
        const char *what;
        int way;
        int wz;                    // the floor he stands on
        int feature;               // under him
        std::function<void(player_type *)> setup;
        int want_wz;               // his depth afterwards
        int want_method;           // -1: no level change requested
        bool charged;
        const char *said;
    };
    const std::vector<stair_case> cases = {
        {"up into the tower", UP, 0, FEAT_UP, nullptr, 1, 0, true, "You enter"},
        {"down into the dungeon", DOWN, 0, FEAT_DOWN, nullptr, -1, 1, true, "You enter"},
        {"up a dungeon staircase", UP, -2, FEAT_UP, nullptr, -1, 0, true,
         "You enter a maze of up staircases."},
        {"down a dungeon staircase", DOWN, -1, FEAT_DOWN, nullptr, -2, 1, true,
         "You enter a maze of down staircases."},
        {"down a tower staircase", DOWN, 2, FEAT_DOWN, nullptr, 1, 1, true,
         "You enter a maze of down staircases."},
        {"up from the dungeon's first floor", UP, -1, FEAT_UP, nullptr, 0, 0, true, "You leave"},
        {"down from the tower's first floor", DOWN, 1, FEAT_DOWN, nullptr, 0, 1, true, "You leave"},
        {"up a tower staircase", UP, 1, FEAT_UP, nullptr, 2, 0, true,
         "You enter a maze of up staircases."},
        {"the tower's top", UP, 12, FEAT_UP, nullptr, 12, -1, false,
         "You are at the top of the tower!"},
        {"the dungeon's bottom", DOWN, -20, FEAT_DOWN, nullptr, -20, -1, true,
         "You are at the bottom of the dungeon."},
        {"a sealed dungeon's stairs up", UP, -2, FEAT_UP,
         [](player_type *) { wild_grid[10][10].dungeon->flags1 = DF1_NO_UP; }, -2, -1, false,
         "The stairways leading upwards are magically sealed in this dungeon."},
        {"a sealed tower's stairs down", DOWN, 2, FEAT_DOWN,
         [](player_type *) { wild_grid[10][10].tower->flags2 = DF2_IRON; }, 2, -1, true,
         "The stairways leading downwards are magically sealed in this tower."},
        {"no up staircase", UP, -2, FEAT_FLOOR, nullptr, -2, -1, false,
         "I see no up staircase here."},
        {"no down staircase", DOWN, -2, FEAT_FLOOR, nullptr, -2, -1, true,
         "I see no down staircase here."},
        {"a ghost floats up in vain", UP, -2, FEAT_FLOOR,
         [](player_type *p) { p->ghost = 1; }, -2, -1, true, "This harsh world knows not"},
        {"a ghost floats down in vain", DOWN, 2, FEAT_FLOOR,
         [](player_type *p) { p->ghost = 1; }, 2, -1, true, "This harsh world knows not"},
        {"an administrator floats up", UP, -2, FEAT_FLOOR,
         [](player_type *p) { p->admin_wiz = 1; }, -1, 3, true, "You float upwards."},
        {"an administrator floats down", DOWN, 1, FEAT_FLOOR,
         [](player_type *p) { p->admin_wiz = 1; }, 0, 3, true, "You float out of"},
        {"an unvalidated account goes no lower", DOWN, -10, FEAT_DOWN,
         [](player_type *p) { p->inval = 1; }, -10, -1, true,
         "You may go no lower without a valid account."},
        {"an unvalidated account goes no higher", UP, 10, FEAT_UP,
         [](player_type *p) { p->inval = 1; }, 10, -1, false,
         "You may go no higher without a valid account."},
    };
    packet_capture sent;
    for (const stair_case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        here = {10, 10, 0};
        adddungeon(&here, 1, 20, 0, 0, "", "", false, 0);
        adddungeon(&here, 1, 12, 0, 0, "", "", true, 0);
        for (level_stack_type *st : {wild_grid[10][10].dungeon, wild_grid[10][10].tower})
            st->flags1 = st->flags2 = 0;
        here.wz = (int16_t)c.wz;
        player_type *p = corridor(c.feature == FEAT_FLOOR ? FEAT_FLOOR : FEAT_GRANITE);
        set_grid_feature(cave, 5, 5, c.feature);
        p->max_dlv = 100;
        if (c.setup)
            c.setup(p);
        adjust_level_players(&here, 1, true);
        sent.clear();
        if (c.way == UP)
            cmd_go_up(1);
        else
            cmd_go_down(1);
        std::string said = sent.bytes();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(p->wpos.wz, c.want_wz);
        EXPECT_EQ(p->new_level_flag, c.want_method >= 0 ? 1 : 0);
        if (c.want_method >= 0) {
            EXPECT_EQ(p->new_level_method, c.want_method);
        }
        EXPECT_EQ(p->energy < 1000, c.charged);
    }
    here = {10, 10, 0};
}

// The level change lands the player on a free floor grid near the spot his
// arrival method names, or anywhere free when the spot's surroundings are
// full, and waits when there is no room at all.
TEST_F(StepTest, ArrivalFindsAFreeGridOrWaits)
{
    draw({"#####", "#...#", "#####"}, 19, 19);
    set_level_up_y(&here, 20);
    set_level_up_x(&here, 20);
    player_type *blocker = place("Blocker", 20, 20);
    player_type *p = add_player("Arriving", here);
    p->new_level_flag = 1;
    p->new_level_method = 1;
    player_change_level(2);
    EXPECT_EQ(p->new_level_flag, 0);
    EXPECT_EQ(p->py, 20);
    EXPECT_EQ(p->px, 21);
    EXPECT_EQ(cave[20][21].occupant, -2);
    (void)blocker;

    // Far from the spot: found by the whole-level search.
    fresh();
    draw({"."}, 50, 150);
    set_level_up_y(&here, 5);
    set_level_up_x(&here, 5);
    player_type *far = add_player("Far", here);
    far->new_level_flag = 1;
    far->new_level_method = 1;
    player_change_level(1);
    EXPECT_EQ(far->new_level_flag, 0);
    EXPECT_EQ(far->py, 50);
    EXPECT_EQ(far->px, 150);

    // No floor at all, by every method: the move waits, nobody is placed.
    for (int method : {0, 2, 5, 9}) {
        SCOPED_TRACE(method);
        fresh();
        cave = make_level(here, FEAT_GRANITE);
        player_type *none = add_player("Nowhere", here);
        none->py = 7;
        none->px = 7;
        none->new_level_flag = 1;
        none->new_level_method = (uint8_t)method;
        player_change_level(1);
        EXPECT_EQ(none->new_level_flag, 1);
        EXPECT_EQ(cave[7][7].occupant, 0);
        EXPECT_NE(log_text().find("the move waits"), std::string::npos);
    }
}

// Around a crowded spot the arrival takes each free grid with the odds the
// scatter rule gives it: at distance d (growing by one every 150 tries) a try
// is a uniform pick among the grids of the inner area within d and in sight
// of the spot, and succeeds on a free one. The odds of every grid are worked
// out from that rule and the arrival's picks, seeded, must match them.
TEST_F(StepTest, CrowdedArrivalKeepsTheScatterOdds)
{
    // An open lit field, every grid taken but five; a pillar hides one of
    // them from the spot.
    std::vector<std::string> rows(21, std::string(21, '.'));
    rows[10][4] = '#';
    draw(rows, 20, 20);
    const int y0 = 30, x0 = 30;
    set_level_up_y(&here, y0);
    set_level_up_x(&here, x0);
    for (int y = 20; y <= 40; y++)
        for (int x = 20; x <= 40; x++)
            cave[y][x].occupant = 1;
    const int free_grids[][2] = {{30, 38}, {22, 30}, {36, 36}, {30, 40}, {30, 22}};
    for (const auto &g : free_grids)
        cave[g[0]][g[1]].occupant = 0;
    ASSERT_FALSE(has_line_of_sight(&here, y0, x0, 30, 22));
    player_type *p = add_player("Arriving", here);
    p->cur_hgt = MAX_HGT;
    p->cur_wid = MAX_WID;

    // The rule's odds: per distance, the grids a scatter can give and the
    // free ones among them.
    std::map<std::pair<int, int>, double> want;
    double left = 1.0;
    for (int d = 1; d <= 34 && left > 1e-12; d++) {
        int tries = 0;
        for (int k = 1; k < 5000; k++)
            tries += (k + 149) / 150 == d;
        std::vector<std::pair<int, int>> seen_free;
        int seen = 0;
        for (int y = y0 - d; y <= y0 + d; y++)
            for (int x = x0 - d; x <= x0 + d; x++) {
                if (d > 1 && approx_distance(y0, x0, y, x) > d)
                    continue;
                if (!has_line_of_sight(&here, y0, x0, y, x))
                    continue;
                seen++;
                if (feature_has_flag(cave[y][x].feature, FF_FLOOR) && !cave[y][x].occupant)
                    seen_free.push_back({y, x});
            }
        if (seen_free.empty())
            continue;
        double stay = std::pow(1.0 - (double)seen_free.size() / seen, tries);
        for (const auto &g : seen_free)
            want[g] += left * (1.0 - stay) / (double)seen_free.size();
        left *= stay;
    }
    ASSERT_EQ(want.size(), 4u);
    ASSERT_FALSE(want.count({30, 22}));

    constexpr int ARRIVALS = 20000;
    rand_quick_guard g(1861);
    std::map<std::pair<int, int>, int> got;
    for (int n = 0; n < ARRIVALS; n++) {
        int y = 0, x = 0;
        ASSERT_TRUE(find_arrival_grid(p, cave, ARRIVE_UP_STAIR, &y, &x));
        got[{y, x}]++;
    }
    EXPECT_EQ(got.size(), want.size());
    for (const auto &[grid, odds] : want) {
        double mean = ARRIVALS * odds;
        double spread = 5 * std::sqrt(mean * (1 - odds)) + 1;
        EXPECT_NEAR(got[grid], mean, spread) << grid.first << " " << grid.second;
    }
}

} // namespace

namespace {

// A surface with no ground to stand on (a sector not laid out) sends the
// arriving player to the start town instead of leaving him on no grid.
TEST_F(StepTest, NoRoomOnTheSurfaceSendsHimToTheStartTown)
{
    worldpos town = {(int16_t)cfg.town_x, (int16_t)cfg.town_y, 0};
    ASSERT_FALSE(town == here);
    level_cave town_cave = make_level(town, FEAT_FLOOR);
    make_level(here, FEAT_GRANITE);
    player_type *p = add_player("Lost", here);
    p->new_level_flag = 1;
    p->new_level_method = 2;
    player_change_level(1);
    EXPECT_EQ(p->new_level_flag, 0);
    EXPECT_TRUE(p->wpos == town);
    EXPECT_EQ(town_cave[p->py][p->px].occupant, -1);
    EXPECT_EQ(level_player_count(&town), 1);
    EXPECT_EQ(level_player_count(&here), 0);
    EXPECT_NE(log_text().find("sent to the start town"), std::string::npos);
}

} // namespace
