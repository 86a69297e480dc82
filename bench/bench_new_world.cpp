// Making a new world (terrain, towns, dungeons, sector levels) and
// generating the start town, as start-up does for a fresh server.
#include "core/log.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "data/parse.h"
#include "data/paths.h"
#include "object/house.h"
#include "world/cave.h"
#include "world/town_level.h"
#include "world/towns.h"
#include "world/world_gen.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

// The body runs once per process. All three benchmarks call this, and the library may run each of
// them several times, but the tables are allocated and parsed on the first call alone.
void quiet_setup()
{
    static bool done;
    if (done)
        return;
    done = true;
    log_open_at("/dev/null");
    alloc_d_info();
    std::string path = std::string(QUORVEX_SOURCE_DIR) + "/lib/game/d_info.txt";
    if (FILE *fp = std::fopen(path.c_str(), "r")) {
        char buf[PARSE_LINE_SIZE] = {};
        parse_d_info(fp, buf);
        std::fclose(fp);
    }
    // Static, because lib_dir_game is set from this string's own buffer, which has to outlast the
    // call.
    static std::string game = std::string(QUORVEX_SOURCE_DIR) + "/lib/game";
    lib_dir_game = game.data();
}

// Frees the surface level and any dungeon or tower stack at each world position. The stacks are
// found through wild_grid, so the benchmarks call this before reset_world_grid.
void clear_stacks()
{
    for (int y = 0; y < MAX_WILD_Y; y++)
        for (int x = 0; x < MAX_WILD_X; x++) {
            worldpos w = {(int16_t)x, (int16_t)y, 0};
            free_level_cave(&w);
            if (wild_grid[y][x].dungeon)
                remove_level_stack(&w, false);
            if (wild_grid[y][x].tower)
                remove_level_stack(&w, true);
        }
}

void BM_NewWorld(benchmark::State &state)
{
    quiet_setup();
    uint32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        clear_stacks();
        state.ResumeTiming();
        reset_world_grid();
        // Seeds go 1, 2, 3 and so on, so passes differ, yet each run of the benchmark starts again
        // from 1.
        world_seed = seed++;
        grow_world_terrain();
        place_towns_and_dungeons();
        fill_town_distance(0, 0);
        benchmark::DoNotOptimize(town_count);
    }
    // A pass clears what the one before it left, so the last world still stands when the loop
    // ends.
    clear_stacks();
}
BENCHMARK(BM_NewWorld)->Unit(benchmark::kMillisecond);

void BM_StartTown(benchmark::State &state)
{
    quiet_setup();
    clear_stacks();
    reset_world_grid();
    worldpos town = {cfg.town_x, cfg.town_y, 0};
    for (auto _ : state) {
        alloc_level_cave(&town);
        build_town_level(&town);
        // Allocating the level is timed together with building it; freeing it is not.
        state.PauseTiming();
        free_level_cave(&town);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartTown)->Unit(benchmark::kMicrosecond);

void BM_GenericTown(benchmark::State &state)
{
    quiet_setup();
    clear_stacks();
    reset_world_grid();
    add_town(5, 5, 1, 0, 0);
    worldpos town = {5, 5, 0};
    for (auto _ : state) {
        alloc_level_cave(&town);
        build_town_level(&town);
        state.PauseTiming();
        free_level_cave(&town);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenericTown)->Unit(benchmark::kMicrosecond);

}  // namespace
