/*
 * Times rand_int with the seeded table and in quick mode, and damroll with the table. Each
 * benchmark sets its mode first, so their order does not matter.
 */
#include "core/rand.h"

#include <benchmark/benchmark.h>

static void BM_rand_int_table(benchmark::State &state)
{
    Rand_quick = 0;
    rand_seed_table(12345);
    int32_t n = (int32_t)state.range(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(rand_int(n));
}
BENCHMARK(BM_rand_int_table)->Arg(100)->Arg(1 << 20)->Arg(268435456);

static void BM_rand_int_quick(benchmark::State &state)
{
    // The guard lives until the function returns, covering the whole loop.
    rand_quick_guard g(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(rand_int(100));
}
BENCHMARK(BM_rand_int_quick);

static void BM_damroll(benchmark::State &state)
{
    Rand_quick = 0;
    rand_seed_table(99);
    for (auto _ : state)
        benchmark::DoNotOptimize(damroll(10, 8));
}
BENCHMARK(BM_damroll);
