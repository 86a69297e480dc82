// Projections through every stage on a full level: monsters and objects on
// many grids, ten players looking on and drawing on.
#include "data/info_objects.h"
#include "data/init.h"
#include "magic/project.h"
#include "monster/monster.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const worldpos level = {20, 20, 0};
constexpr int ONLOOKERS = 10;

// Builds the crowded level in its constructor and takes it down in its destructor, so each run()
// starts from the same state. The level, monsters, objects and player slots are globals, so two of
// these must not exist at once. The vector owns the player records; the slots only point to them.
struct full_level {
    std::vector<std::unique_ptr<player_type>> players;

    full_level()
    {
        init_other_arrays();
        world_feature_flags[FEAT_FLOOR] = FF_FLOOR;
        world_feature_flags[FEAT_GRANITE] = 0;
        alloc_k_info();
        object_kind_type *k = &k_info[1];
        k->tval = TV_SWORD;
        k->sval = 1;
        // run() sends GF_FIRE over the same objects pass after pass, and this flag marks their
        // kind as one that fire does not destroy.
        k->flags3 = TR3_IGNORE_FIRE;
        max_k_idx = 2;
        alloc_level_cave(&level);
        level_cave c = find_level_cave(&level);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++) {
                // Granite forms the border and a lattice of single pillars, such as (11, 7) and
                // (22, 14). Row 31, where the caster stands, has no pillars because 31 % 11 is 9.
                bool edge = y == 0 || x == 0 || y == MAX_HGT - 1 || x == MAX_WID - 1;
                set_grid_feature(c, y, x, (edge || (y % 11 == 0 && x % 7 == 0) ? FEAT_GRANITE : FEAT_FLOOR));
            }
        // A monster on one grid in five, an object on one in four.
        m_max = 1;
        for (int y = 1; y < MAX_HGT - 1; y++)
            for (int x = 1; x < MAX_WID - 1; x++) {
                if (c[y][x].feature != FEAT_FLOOR)
                    continue;
                // In row 1 this picks x = 3, 8, 13 and so on. The object test below is separate,
                // so a grid such as (1, 13) gets both.
                if ((y * 7 + x) % 5 == 0 && m_max < MAX_M_IDX) {
                    int m = m_max++;
                    monster_list[m] = monster_type();
                    monster_list[m].r_idx = 1;
                    monster_list[m].wpos = level;
                    monster_list[m].my = (uint8_t)y;
                    monster_list[m].mx = (uint8_t)x;
                    // The grid and the monster record point at each other and must agree. Positive
                    // occupants are monsters; the players below are entered as negative numbers.
                    c[y][x].occupant = (int16_t)m;
                }
                if ((y + x * 3) % 4 == 0) {
                    int o = pop_object_slot();
                    prepare_object(&o_list[o], 1);
                    o_list[o].wpos = level;
                    o_list[o].iy = (uint8_t)y;
                    o_list[o].ix = (uint8_t)x;
                    c[y][x].first_object = (int16_t)o;
                }
            }
        for (int i = 1; i <= ONLOOKERS; i++) {
            auto p = std::make_unique<player_type>();
            p->conn = 0;
            p->wpos = level;
            // The players stand in column 40, rows 31 to 40, so player 1 is at (31, 40).
            p->py = (int16_t)(30 + i);
            p->px = 40;
            p->panel_row_max = MAX_HGT - 1;
            p->panel_col_max = 89;
            for (int y = 0; y < MAX_HGT; y++)
                for (int x = 0; x < MAX_WID; x++)
                    p->cave_flag[y][x] = GRID_IN_VIEW | GRID_REMEMBERED;
            c[p->py][p->px].occupant = (int16_t)-i;
            // The slot takes the raw pointer before the move empties p. The record itself stays
            // put when the vector grows.
            set_player_slot(i, p.get());
            players.push_back(std::move(p));
        }
        NumPlayers = ONLOOKERS;
    }
    // This body runs before the vector is destroyed, so the slots are emptied before the records
    // they point to are freed.
    ~full_level()
    {
        for (int i = 1; i <= ONLOOKERS; i++)
            set_player_slot(i, nullptr);
        NumPlayers = 0;
        free_level_cave(&level);
        reset_object_list();
        m_max = 1;
    }
};

constexpr uint32_t ALL_STAGES = PROJECT_GRID | PROJECT_ITEM | PROJECT_KILL;

// The level is built before the loop and so is not timed. It is not rebuilt between passes, which
// all act on the same monsters and objects. The first argument of project(), -1, is player 1, by
// the same sign rule as the grid occupants.
void run(benchmark::State &state, int rad, int ty, int tx, uint32_t flags)
{
    full_level world;
    for (auto _ : state) {
        bolt_anim_count = 0;   // every call is drawn
        benchmark::DoNotOptimize(project(-1, rad, &level, ty, tx, 100, GF_FIRE, flags, ""));
    }
}

// The caster stands at (31, 40).
void BM_project_ball_radius_10(benchmark::State &state)
{
    // The centre is 10 columns from the caster, so a radius of 10 just reaches back to column 40.
    run(state, 10, 31, 50, ALL_STAGES);
}
BENCHMARK(BM_project_ball_radius_10)->Unit(benchmark::kMicrosecond);

void BM_project_ball_radius_16(benchmark::State &state)
{
    // The centre lies 50 columns from the caster and one past panel_col_max, 89.
    run(state, 16, 33, 90, ALL_STAGES | PROJECT_JUMP);
}
BENCHMARK(BM_project_ball_radius_16)->Unit(benchmark::kMicrosecond);

void BM_project_beam_19_grids(benchmark::State &state)
{
    run(state, 0, 31, 80, ALL_STAGES | PROJECT_BEAM);
}
BENCHMARK(BM_project_beam_19_grids)->Unit(benchmark::kMicrosecond);

// A breath: a radius-3 ball at the end of an 18-step path.
void BM_project_breath(benchmark::State &state)
{
    run(state, 3, 31, 58, ALL_STAGES);
}
BENCHMARK(BM_project_breath)->Unit(benchmark::kMicrosecond);

} // namespace
