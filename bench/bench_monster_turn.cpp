// Monster passes in a dungeon made from the shipped data: 50 levels of one
// dungeon kind at depths 1 to 50, generated with their own monsters and
// topped up, awake, to 8,000 in all, with 200 characters of level 45 (4 a
// level) standing still. The monsters hunt, strike and cast with the shipped
// races' blows and spells; the characters are healed before every pass, as
// the load driver heals its bots, so none dies. The passes are those of the
// load driver's dungeon mode without the network.
//
// BM_dungeon_monster_walk runs the same passes with the characters walking:
// before each pass each one, by a generator of this program (never the
// game's), takes a step half the time in a random direction onto free
// floor, through the game's own step, so that the monsters hunt, flee and
// close in as they do against the load driver's bots.
//
// With QUORVEX_COLD_PASSES set in the environment, a 32 MiB buffer is swept
// before each pass (outside the time counted), as the server's other phases
// and its other work leave the caches between two passes: a pass then reads
// its records from memory as it does in the server, where a turn costs
// several times what it costs in passes run back to back. The game played
// is the same.
//
// The counter `world_hash` digests the world after the measured passes
// (every monster's race, grid, energy, target and hit points, the players'
// grids and hit points, the random state): two builds that play the same
// game give the same hash, so a change meant only for speed is checked
// against the build before it.
#include "core/log.h"
#include "cmd/move.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/info_monsters.h"
#include "data/info_objects.h"
#include "data/info_terrain.h"
#include "data/init.h"
#include "monster/monster.h"
#include "monster/monster_move.h"
#include "monster/monster_place.h"
#include "monster/monster_select.h"
#include "monster/monster_turns.h"
#include "monster/visibility.h"
#include "object/object.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/target.h"
#include "support/game_data_file.h"
#include "world/cave.h"
#include "world/level_gen.h"
#include "world/level_util.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int DUNGEON_KIND = 1;
constexpr int16_t DUNGEON_X = 1, DUNGEON_Y = 3;

bool load_shipped_data()
{
    // Loaded on each use: the other benchmarks of the program set up tables
    // of their own.
    static std::string log = "/tmp/quorvex_bench_monster_turn." + std::to_string(getpid()) + ".log";
    log_open_at(log.c_str());
    unlink(log.c_str());
    bool ok = load_generation_files();
    if (!ok)
        return false;
    init_other_arrays();
    init_alloc_tables();
    filter_monster_table();
    for (int i = 0; i < WORLD_FEATURE_COUNT; i++)
        world_feature_flags[i] = f_info[i].flags;
    worldpos w = {DUNGEON_X, DUNGEON_Y, 0};
    if (!wild_grid[DUNGEON_Y][DUNGEON_X].dungeon)
        adddungeon(&w, 1, 127, d_info[DUNGEON_KIND].flags1, d_info[DUNGEON_KIND].flags2, nullptr, nullptr,
               false, 0);
    if (wild_grid[DUNGEON_Y][DUNGEON_X].dungeon)
        wild_grid[DUNGEON_Y][DUNGEON_X].dungeon->kind = (uint16_t)DUNGEON_KIND;
    return true;
}

worldpos level_at(int depth)
{
    return {DUNGEON_X, DUNGEON_Y, (int16_t)-depth};
}

uint64_t mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

struct dungeon_world {
    std::vector<player_type *> players;
    int levels;

    dungeon_world(int level_count, int monsters, int player_count) : levels(level_count)
    {
        Rand_quick = 0;
        rand_seed_table(4711);
        reset_monster_list();
        reset_object_list();
        for (int d = 1; d <= levels; d++) {
            worldpos w = level_at(d);
            alloc_level_cave(&w);
            generate_cave(&w, 0);
        }
        NumPlayers = 0;
        for (int k = 0; k < player_count; k++) {
            auto *p = (player_type *)std::calloc(1, sizeof(player_type));
            p->conn = k;
            p->id = 1 + k;
            p->alive = 1;
            p->store_num = -1;
            p->lev = p->max_lev = 45;
            p->mhp = p->chp = 2000;
            p->msane = p->csane = 1000;
            p->pspeed = 110;
            p->skill_stl = 3;
            p->skill_sav = 60;
            p->cur_lite = 2;
            p->max_panel_rows = 4;
            p->max_panel_cols = 4;
            p->wpos = level_at(1 + k % levels);
            level_cave c = find_level_cave(&p->wpos);
            for (int tries = 0; tries < 5000; tries++) {
                int y = 1 + rand_int(MAX_HGT - 2), x = 1 + rand_int(MAX_WID - 2);
                if (feature_has_flag(c[y][x].feature, FF_FLOOR) && !c[y][x].occupant) {
                    p->py = (int16_t)y;
                    p->px = (int16_t)x;
                    break;
                }
            }
            players.push_back(p);
            set_player_slot(++NumPlayers, p);
            c[p->py][p->px].occupant = (int16_t)-NumPlayers;
        }
        level_players_changed();
        for (int i = 1; i <= NumPlayers; i++) {
            player_type *p = Players_real[i];
            p->panel_row = (int16_t)-1;
            recenter_panel(i);
            recompute_player_view(i);
        }
        // Topped up, awake, on the level that holds the fewest.
        for (long tries = 4L * monsters + 64; live_monster_count < monsters && tries > 0; tries--) {
            std::vector<int> n(levels + 1, 0);
            for (int i = 1; i < m_max; i++)
                if (monster_list[i].r_idx && monster_list[i].wpos.wz < 0 && -monster_list[i].wpos.wz <= levels)
                    n[-monster_list[i].wpos.wz]++;
            int fewest = 1;
            for (int d = 2; d <= levels; d++)
                if (n[d] < n[fewest])
                    fewest = d;
            worldpos w = level_at(fewest);
            spawn_monster_far(&w, 0, false);
        }
        refresh_all_monster_visibility(1);
    }

    ~dungeon_world()
    {
        for (int d = 1; d <= levels; d++) {
            worldpos w = level_at(d);
            free_level_cave(&w);
        }
        for (player_type *p : players)
            std::free(p);
        NumPlayers = 0;
        level_players_changed();
        reset_monster_list();
        reset_object_list();
    }

    // The load driver's care for its bots: healed, never dead.
    void keep_players_alive()
    {
        for (player_type *p : players) {
            p->death = 0;
            p->alive = 1;
            p->chp = p->mhp;
            p->csane = p->msane;
        }
    }

    // One step for about half the characters, onto free floor only, so
    // that no step is a blow.
    void walk_players(std::mt19937 &rng)
    {
        for (int i = 1; i <= NumPlayers; i++) {
            player_type *p = Players_real[i];
            if ((rng() & 1) == 0)
                continue;
            int dir = dir_cycle[rng() % 8];
            level_cave c = find_level_cave(&p->wpos);
            int y = p->py + ddy[dir], x = p->px + ddx[dir];
            if (!c || !in_cave(y, x) || !feature_has_flag(c[y][x].feature, FF_FLOOR) || c[y][x].occupant)
                continue;
            step_player(i, dir, 0);
            process_player_updates(i);
        }
    }

    uint64_t hash() const
    {
        uint64_t h = 0;
        for (int i = 1; i < m_max; i++) {
            const monster_type *m = &monster_list[i];
            if (!m->r_idx)
                continue;
            h = mix(h, (uint64_t)i);
            h = mix(h, (uint64_t)m->r_idx | (uint64_t)m->ego << 16);
            h = mix(h, (uint64_t)(uint16_t)m->wpos.wz | (uint64_t)m->my << 16 | (uint64_t)m->mx << 24);
            h = mix(h, (uint64_t)(uint16_t)m->energy | (uint64_t)(uint16_t)m->target_player << 16 |
                           (uint64_t)m->target_distance << 32);
            h = mix(h, (uint64_t)(uint32_t)m->hp | (uint64_t)(uint32_t)m->max_hp << 32);
            h = mix(h, (uint64_t)(uint16_t)m->sleep | (uint64_t)m->fear << 16 | (uint64_t)m->confusion << 24 |
                           (uint64_t)m->stun << 32);
        }
        for (const player_type *p : players) {
            h = mix(h, (uint64_t)(uint16_t)p->py | (uint64_t)(uint16_t)p->px << 16 |
                           (uint64_t)(uint16_t)p->wpos.wz << 32);
            h = mix(h, (uint64_t)(uint32_t)p->chp | (uint64_t)(uint32_t)p->exp << 32);
            h = mix(h, (uint64_t)p->redraw | (uint64_t)p->update << 32);
        }
        h = mix(h, Rand_value);
        h = mix(h, Rand_index);
        for (uint32_t v : Rand_table)
            h = mix(h, v);
        return h;
    }
};

// The passes, with the characters standing still or, with `walking`,
// stepping before each pass; the time counted is the passes' alone.
void run_dungeon_passes(benchmark::State &state, bool walking)
{
    if (!load_shipped_data()) {
        state.SkipWithError("the shipped game data cannot be read");
        return;
    }
    dungeon_world world((int)state.range(0), (int)state.range(1), (int)state.range(2));
    std::mt19937 rng(977);
    world.keep_players_alive();
    run_monster_turns();
    bool cold = std::getenv("QUORVEX_COLD_PASSES") != nullptr;
    std::vector<uint64_t> sweep(cold ? (32u << 20) / sizeof(uint64_t) : 0);
    uint64_t swept = 0;
    for (auto _ : state) {
        bool paused = walking || cold;
        if (paused)
            state.PauseTiming();
        if (walking)
            world.walk_players(rng);
        for (size_t i = 0; i < sweep.size(); i += 8)
            swept += sweep[i]++;
        world.keep_players_alive();
        if (paused)
            state.ResumeTiming();
        run_monster_turns();
    }
    benchmark::DoNotOptimize(swept);
    state.counters["monsters"] = (double)live_monster_count;
    // 48 bits: a double holds them exactly.
    state.counters["world_hash"] = (double)(world.hash() & 0xffffffffffffULL);
}

void BM_dungeon_monster_pass(benchmark::State &state)
{
    run_dungeon_passes(state, false);
}
BENCHMARK(BM_dungeon_monster_pass)
    ->Args({50, 8000, 200})
    ->ArgNames({"levels", "monsters", "players"})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

void BM_dungeon_monster_walk(benchmark::State &state)
{
    run_dungeon_passes(state, true);
}
BENCHMARK(BM_dungeon_monster_walk)
    ->Args({50, 8000, 200})
    ->ArgNames({"levels", "monsters", "players"})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

} // namespace
