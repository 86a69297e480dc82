// Hand-drawn levels for the step, walk, stair and run tests: a corridor, the
// race table the display draws from, and the terrain the steps meet.
#pragma once

#include "cmd/move.h"
#include "data/config.h"
#include "world/view_fixture.h"

namespace {

constexpr int FEAT_DOWN = 7;
constexpr int FEAT_STORE = 74;
constexpr int FEAT_WATER_DEEP = 187;
constexpr int FEAT_TREE = 96;
constexpr uint32_t NO_WALK = 0x1;
constexpr int SURFACE_TURN = 375;

class StepTest : public ViewTest {
public:
    // The table's set-up steps reach these from outside the test body.
    using ViewTest::cave;
    using ViewTest::here;
    using ViewTest::place;
    using WorldTest::add_monster;

protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // The display draws the player and the monster from the race table.
        static monster_race_type races[4];
        if (!r_info) {
            r_info = races;
            own_races = true;
        }
        for (int i = 0; i < 4; i++) {
            r_info[i] = monster_race_type();
            r_info[i].d_attr = 1;
            r_info[i].d_char = i ? 'k' : '@';
        }
        cfg = default_server_opts;
        cfg.runlevel = 6;
        world_feature_flags[FEAT_GRANITE] = NO_WALK;
        world_feature_flags[FEAT_DOOR] = NO_WALK;
        world_feature_flags[FEAT_TREE] = NO_WALK;
        world_feature_flags[FEAT_STORE] = FF_FLOOR;
        world_feature_flags[FEAT_DOWN] = FF_FLOOR;
        world_feature_flags[FEAT_WATER_DEEP] = NO_WALK;
    }

    // The four-row table goes with the test: a later test of the same
    // program reads r_info as the whole race table.
    void TearDown() override
    {
        if (own_races)
            r_info = nullptr;
        ViewTest::TearDown();
    }

    // A corridor with something to walk into east of the player at (5, 5).
    player_type *corridor(int east_feature)
    {
        draw({"#########",
              "#.......#",
              "#########"},
             4, 1);
        set_grid_feature(cave, 5, 6, east_feature);
        player_type *p = place("Walker", 5, 5);
        p->energy = 1000;
        return p;
    }

    int occupant(int y, int x) { return cave[y][x].occupant; }

private:
    bool own_races = false;
};

} // namespace
