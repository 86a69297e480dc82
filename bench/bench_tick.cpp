// The game turn on an idle server and with many empty floors in memory: the
// turn must fit in its 16.7 ms at 60 turns a second.
#include "core/tick.h"
#include "data/config.h"
#include "world/cave.h"
#include "world/level_util.h"

#include <benchmark/benchmark.h>

namespace {

void run_ticks(benchmark::State &state)
{
    // A turn number far from the day's edges, so the sampled turns are the
    // ordinary ones plus their periodic jobs.
    turn = 1000;
    for (auto _ : state)
        game_tick();
    state.counters["ticks_per_second"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_GameTickIdle(benchmark::State &state)
{
    reset_server_opts();
    run_ticks(state);
}
BENCHMARK(BM_GameTickIdle);

// 1,000 surface levels of empty floor, each held by a player count so that the
// level release keeps them and the scan still looks at every one.
void BM_GameTickThousandLevels(benchmark::State &state)
{
    reset_server_opts();
    int made = 0;
    for (int wy = 0; wy < MAX_WILD_Y && made < 1000; wy++)
        for (int wx = 0; wx < MAX_WILD_X && made < 1000; wx++, made++) {
            worldpos w = {(int16_t)wx, (int16_t)wy, 0};
            alloc_level_cave(&w);
            wild_grid[wy][wx].players = 1;
        }
    run_ticks(state);
    for (int wy = 0; wy < MAX_WILD_Y; wy++)
        for (int wx = 0; wx < MAX_WILD_X; wx++) {
            worldpos w = {(int16_t)wx, (int16_t)wy, 0};
            wild_grid[wy][wx].players = 0;
            free_level_cave(&w);
        }
}
BENCHMARK(BM_GameTickThousandLevels);

} // namespace
