// Wilderness levels per terrain type on the shipped features, races and
// objects: a first generation, with its dwellings, houses for sale, owners,
// invaders and monsters. A player who crosses into a sector waits for it, and
// "/deltown" builds many at once, so each must stay inside the dungeon
// level's bounds: the 99th percentile under 2 ms and the worst under 8 ms.
#include "core/log.h"
#include "core/rand.h"
#include "core/tick.h"
#include "data/info_monsters.h"
#include "data/info_objects.h"
#include "data/info_terrain.h"
#include "data/init.h"
#include "monster/monster.h"
#include "monster/monster_select.h"
#include "support/game_data_file.h"
#include "world/cave.h"
#include "world/towns.h"
#include "world/wilderness.h"
#include "world/world_tables.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool prepare()
{
    static bool ready = false, ok = false;
    if (ready)
        return ok;
    ready = true;
    static std::string log = "/tmp/quorvex_bench_wild." + std::to_string(getpid()) + ".log";
    log_open_at(log.c_str());
    std::atexit([] { unlink(log.c_str()); });
    ok = load_game_file(alloc_f_info, parse_f_info, "f_info.txt") &&
         load_game_file(alloc_k_info, parse_k_info, "k_info.txt") &&
         load_game_file(alloc_r_info, parse_r_info, "r_info.txt");
    if (!ok)
        return false;
    for (int i = 0; i < WORLD_FEATURE_COUNT; i++)
        world_feature_flags[i] = f_info[i].flags;
    init_alloc_tables();
    race_hook = race_lives_in_dungeon;
    terrain_race_hook = nullptr;
    filter_monster_table();
    world_seed = 0x5EEDu;
    for (turn = 1; !surface_daytime(); turn += 100) {
    }
    return true;
}

struct generation_time {
    double wall_ms, cpu_ms;
};

double thread_cpu_ms()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One first generation of the sector at (wx, wy) with that terrain and
// level; its monsters go with it afterwards. The time it took, on the clock
// and on the thread's own processor time (which a busy machine does not
// inflate).
generation_time generate_one(int wx, int wy, int terrain, int level)
{
    worldpos w = {(int16_t)wx, (int16_t)wy, 0};
    wild_sector_type *s = &wild_grid[wy][wx];
    s->terrain = (int16_t)terrain;
    s->level = (uint16_t)level;
    s->flags = 0;
    alloc_level_cave(&w);
    auto t0 = std::chrono::steady_clock::now();
    double c0 = thread_cpu_ms();
    generate_wild_level(&w);
    double c1 = thread_cpu_ms();
    auto t1 = std::chrono::steady_clock::now();
    clear_level_monsters(&w);
    free_level_cave(&w);
    return {std::chrono::duration<double, std::milli>(t1 - t0).count(), c1 - c0};
}

// Per terrain type: levels 1 to 6 in turn (the dwellings crowd the sectors
// next to the towns) over the sectors of one world row.
void BM_WildLevel(benchmark::State &state)
{
    int terrain = (int)state.range(0);
    if (!prepare()) {
        state.SkipWithError("no game data");
        return;
    }
    Rand_quick = 0;
    rand_seed_table(4321);
    std::vector<double> wall, cpu;
    int i = 0;
    for (auto _ : state) {
        generation_time t = generate_one(i % MAX_WILD_X, 40, terrain, i % 6 + 1);
        wall.push_back(t.wall_ms);
        cpu.push_back(t.cpu_ms);
        i++;
    }
    auto report = [&](std::vector<double> &v, const char *p99, const char *worst) {
        std::sort(v.begin(), v.end());
        state.counters[p99] = v[std::min(v.size() - 1, v.size() * 99 / 100)];
        state.counters[worst] = v.back();
    };
    report(wall, "p99_ms", "worst_ms");
    report(cpu, "p99_cpu_ms", "worst_cpu_ms");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WildLevel)
    ->ArgName("terrain")
    ->Arg(TERRAIN_LAKE)
    ->Arg(TERRAIN_GRASS)
    ->Arg(TERRAIN_FOREST)
    ->Arg(TERRAIN_VOLCANO)
    ->Arg(TERRAIN_WASTE)
    ->Arg(TERRAIN_OCEAN)
    ->Arg(TERRAIN_RIVER)
    ->Arg(TERRAIN_COAST)
    ->Arg(TERRAIN_MOUNTAIN)
    ->Arg(TERRAIN_DENSE_FOREST)
    ->Arg(TERRAIN_SWAMP)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

} // namespace
