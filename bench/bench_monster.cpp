// One monster pass over a crowded world: 1,000, 8,000 and 32,000 monsters
// spread over 1, 50 and 200 levels, with 1 and 100 players. Every monster
// is fast enough to act in every pass, so each pass runs the target choice
// and a real turn for all of them (the players cannot die: no blow lands);
// the time per pass is to be read against the 16.7 ms of one tick at 60
// turns a second.
#include "core/rand.h"
#include "data/init.h"
#include "monster/monster.h"
#include "monster/monster_turns.h"
#include "monster/visibility.h"
#include "player/bonuses.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/level_util.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int FLOOR = 1, WALL = 56;

worldpos bench_level_pos(int n)
{
    return {(int16_t)(n % MAX_WILD_X), (int16_t)(n / MAX_WILD_X), 0};
}

level_cave c_of(const worldpos &w)
{
    return find_level_cave(&w);
}

struct monster_world {
    std::vector<player_type *> players;
    int levels = 0;

    monster_world(int monsters, int level_count, int player_count)
    {
        levels = level_count;
        init_other_arrays();
        world_feature_flags[FLOOR] = FF_FLOOR;
        world_feature_flags[WALL] = 0;
        r_info = new monster_race_type[MAX_R_IDX]();
        r_info[1].speed = 110;
        r_info[1].vision = 255;   // every monster in range: each one acts
        r_info[1].level = 5;
        reset_monster_list();
        rand_quick_guard g(4242);
        for (int l = 0; l < levels; l++) {
            worldpos w = bench_level_pos(l);
            alloc_level_cave(&w);
            level_cave c = find_level_cave(&w);
            for (int y = 0; y < MAX_HGT; y++)
                for (int x = 0; x < MAX_WID; x++)
                    set_grid_feature(c, y, x,
                                     rand_int(5) == 0 || y == 0 || x == 0 || y == MAX_HGT - 1 || x == MAX_WID - 1
                                         ? WALL
                                         : FLOOR);
        }
        for (int k = 0; k < monsters; k++) {
            int i = alloc_monster_slot();
            monster_type *m = &monster_list[i];
            m->r_idx = 1;
            m->wpos = bench_level_pos(k % levels);
            level_cave c = c_of(m->wpos);
            for (int tries = 0; tries < 20; tries++) {
                m->my = (uint8_t)(1 + rand_int(MAX_HGT - 2));
                m->mx = (uint8_t)(1 + rand_int(MAX_WID - 2));
                if (c[m->my][m->mx].feature == FLOOR && !c[m->my][m->mx].occupant)
                    break;
            }
            // 80 energy a turn, 480 a pass: more than a surface action.
            m->speed = 200;
            m->energy = 375;
            m->hp = m->max_hp = 10;
            c[m->my][m->mx].occupant = (int16_t)i;
        }
        NumPlayers = 0;
        for (int k = 0; k < player_count; k++) {
            auto *p = (player_type *)std::calloc(1, sizeof(player_type));
            p->conn = k;
            p->id = 1 + k;
            p->alive = 1;
            p->store_num = -1;
            p->chp = 100;
            p->wpos = bench_level_pos(k % levels);
            p->mhp = 100;
            level_cave c = c_of(p->wpos);
            for (int tries = 0; tries < 20; tries++) {
                p->py = (int16_t)(1 + rand_int(MAX_HGT - 2));
                p->px = (int16_t)(1 + rand_int(MAX_WID - 2));
                if (c[p->py][p->px].feature == FLOOR && !c[p->py][p->px].occupant)
                    break;
            }
            players.push_back(p);
            set_player_slot(++NumPlayers, p);
            c[p->py][p->px].occupant = (int16_t)-NumPlayers;
        }
        // The players were put in place by hand: the per-level lists of an
        // earlier world, with as many players, must not be kept.
        level_players_changed();
    }

    ~monster_world()
    {
        for (player_type *p : players) {
            std::free(p);
        }
        NumPlayers = 0;
        level_players_changed();
        reset_monster_list();
        for (int l = 0; l < levels; l++) {
            worldpos w = bench_level_pos(l);
            free_level_cave(&w);
        }
        delete[] r_info;
        r_info = nullptr;
    }
};

constexpr int PASSES_MEASURED = 100;

// With QUORVEX_WORLD_HASH set, a pass's outcome is printed as one number
// (every monster's race, grid, energy, target and hit points, the players'
// grids and hit points), so that two builds can be shown to play alike.
void print_world_hash(const benchmark::State &state)
{
    if (!std::getenv("QUORVEX_WORLD_HASH"))
        return;
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](int64_t v) {
        for (int b = 0; b < 8; b++) {
            h ^= (uint64_t)(v >> (8 * b)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    for (int i = 1; i < m_max; i++) {
        const monster_type *m = &monster_list[i];
        mix(m->r_idx);
        if (!m->r_idx)
            continue;
        mix(m->wpos.wx), mix(m->wpos.wy), mix(m->wpos.wz), mix(m->my), mix(m->mx);
        mix(m->energy), mix(m->target_player), mix(m->target_distance), mix(m->hp), mix(m->henc);
    }
    for (int k = 1; k <= NumPlayers; k++) {
        const player_type *p = Players_real[k];
        mix(p->py), mix(p->px), mix(p->chp), mix(p->wpos.wx), mix(p->wpos.wy);
    }
    std::fprintf(stderr, "world hash %d/%d/%d: %016llx\n", (int)state.range(0), (int)state.range(1),
                 (int)state.range(2), (unsigned long long)h);
}

void BM_monster_pass(benchmark::State &state)
{
    monster_world world((int)state.range(0), (int)state.range(1), (int)state.range(2));
    // The first pass is the world's set-up: every monster is seen for the
    // first time and its level's lists and memos are made.
    run_monster_turns();
    for (auto _ : state)
        run_monster_turns();
    print_world_hash(state);
    state.counters["monsters"] = (double)state.range(0);
}
// The world changes with every pass (the monsters close in on the players,
// the remembered sight lines fill), so the count of passes is fixed: a
// slower machine measures the same hundred passes, not fewer of them.
BENCHMARK(BM_monster_pass)
    ->ArgsProduct({{1000, 8000, 32000}, {1, 50, 200}, {1, 100}})
    ->ArgNames({"monsters", "levels", "players"})
    ->Iterations(PASSES_MEASURED)
    ->Unit(benchmark::kMillisecond);

// Taking a slot once the list has reached its end, with nearly every slot in
// use: the search must stay linear in the list, not quadratic.
void BM_alloc_slot_nearly_full(benchmark::State &state)
{
    r_info = new monster_race_type[MAX_R_IDX]();
    reset_monster_list();
    for (int k = 1; k < MAX_M_IDX; k++)
        monster_list[alloc_monster_slot()].r_idx = 1;
    int victim = 1;
    for (auto _ : state) {
        // Free one slot and let it leave the live list, as the loop would.
        monster_list[victim].r_idx = 0;
        for (int k = 0; k < live_monster_count; k++)
            if (live_monster_list[k] == victim) {
                live_monster_list[k] = live_monster_list[--live_monster_count];
                break;
            }
        int i = alloc_monster_slot();
        monster_list[i].r_idx = 1;
        victim = victim % (MAX_M_IDX - 1) + 1;
    }
    reset_monster_list();
    delete[] r_info;
    r_info = nullptr;
}
BENCHMARK(BM_alloc_slot_nearly_full)->Unit(benchmark::kMicrosecond);

// Every monster of a level against every player there: 300 monsters with 1,
// 10 and 100 players who see the whole lit level, half of them with full
// telepathy. After the first pass the marks hold, so a pass redraws nothing;
// it reads the players' byte arrays and the grids and allocates nothing.
void BM_refresh_all_monster_visibility(benchmark::State &state)
{
    monster_world world(300, 1, (int)state.range(0));
    worldpos w = bench_level_pos(0);
    level_cave c = find_level_cave(&w);
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            c[y][x].info |= CELL_LIT;
    int k = 0;
    for (player_type *p : world.players) {
        p->panel_row_min = 0;
        p->panel_row_max = MAX_HGT - 1;
        p->panel_col_min = 0;
        p->panel_col_max = MAX_WID - 1;
        p->see_infra = 3;
        p->telepathy = (k++ % 2) ? ESP_ALL : 0;
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                p->cave_flag[y][x] = GRID_IN_VIEW;
    }
    refresh_all_monster_visibility(1);
    for (auto _ : state)
        refresh_all_monster_visibility(1);
    state.counters["players"] = (double)state.range(0);
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_refresh_all_monster_visibility)->Arg(1)->Arg(10)->Arg(100)->ArgName("players")->Unit(benchmark::kMicrosecond);

} // namespace
