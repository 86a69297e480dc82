/*
 * Times two grid-to-grid queries on a seeded random level, and samples the process's resident
 * memory while 200 levels are allocated, filled and freed. Both query benchmarks build the same
 * level and the same list of pairs before their timed loops, so their figures can be compared
 * directly. The levels live in global world state, so each benchmark frees what it allocated
 * before it returns.
 */
#include "core/rand.h"
#include "world/cave.h"
#include "world/los.h"
#include "world/world_tables.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FLOOR = 1, WALL = 56;

// A full 66 by 198 surface with one grid in five a wall, the same every run.
const worldpos bench_level = {30, 30, 0};

void build_bench_level()
{
    world_feature_flags[FLOOR] = FF_FLOOR;
    world_feature_flags[WALL] = 0;
    alloc_level_cave(&bench_level);
    level_cave c = find_level_cave(&bench_level);
    rand_quick_guard g(777);
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            set_grid_feature(c, y, x, (rand_int(5) == 0 ? WALL : FLOOR));
}

struct pair_type {
    int y1, x1, y2, x2;
};

// Pairs of grids up to 20 apart, as monsters and spells ask about.
std::vector<pair_type> bench_pairs()
{
    std::vector<pair_type> pairs;
    rand_quick_guard g(4711);
    for (int i = 0; i < 4096; i++) {
        int y1 = 1 + rand_int(MAX_HGT - 2), x1 = 1 + rand_int(MAX_WID - 2);
        // The draw gives offsets from -20 to 20, and the clamp keeps the end off the outer border:
        // y1 = 5 with offset -17 gives -12, which becomes 1. As the start is already inside,
        // clamping only shortens the distance.
        int y2 = y1 + rand_int(41) - 20, x2 = x1 + rand_int(41) - 20;
        y2 = y2 < 1 ? 1 : y2 > MAX_HGT - 2 ? MAX_HGT - 2 : y2;
        x2 = x2 < 1 ? 1 : x2 > MAX_WID - 2 ? MAX_WID - 2 : x2;
        pairs.push_back({y1, x1, y2, x2});
    }
    return pairs;
}

void BM_line_of_sight(benchmark::State &state)
{
    build_bench_level();
    std::vector<pair_type> pairs = bench_pairs();
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index (4096 becomes 0) and works only while the list holds exactly
        // 4096 pairs, a power of two.
        const pair_type &p = pairs[i++ & 4095];
        benchmark::DoNotOptimize(has_line_of_sight(&bench_level, p.y1, p.x1, p.y2, p.x2));
    }
    free_level_cave(&bench_level);
}
BENCHMARK(BM_line_of_sight);

void BM_path_is_clear(benchmark::State &state)
{
    build_bench_level();
    std::vector<pair_type> pairs = bench_pairs();
    size_t i = 0;
    for (auto _ : state) {
        const pair_type &p = pairs[i++ & 4095];
        benchmark::DoNotOptimize(path_is_clear(&bench_level, p.y1, p.x1, p.y2, p.x2));
    }
    free_level_cave(&bench_level);
}
BENCHMARK(BM_path_is_clear);

// Counts resident pages and scales them to kB: 300 pages of 4096 bytes give 1200. An unreadable
// file yields 0.
long resident_kb()
{
    long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Loads 200 levels, touches every grid, frees them again: the resident size
// after the release should be back near where it started.
void BM_load_and_free_200_levels(benchmark::State &state)
{
    long before = 0, peak = 0, after = 0;
    for (auto _ : state) {
        before = resident_kb();
        for (int i = 0; i < 200; i++) {
            // Maps i to a distinct sector, 64 to a row: 130 gives (2, 2). The freeing loop must
            // use the same mapping.
            worldpos w = {(int16_t)(i % 64), (int16_t)(i / 64), 0};
            alloc_level_cave(&w);
            level_cave c = find_level_cave(&w);
            for (int y = 0; y < MAX_HGT; y++)
                for (int x = 0; x < MAX_WID; x++)
                    set_grid_feature(c, y, x, FLOOR);
        }
        peak = resident_kb();
        for (int i = 0; i < 200; i++) {
            worldpos w = {(int16_t)(i % 64), (int16_t)(i / 64), 0};
            free_level_cave(&w);
        }
        after = resident_kb();
    }
    // Each iteration overwrites the three samples, so the counters show the last one.
    state.counters["rss_before_kb"] = (double)before;
    state.counters["rss_peak_kb"] = (double)peak;
    state.counters["rss_after_kb"] = (double)after;
}
BENCHMARK(BM_load_and_free_200_levels)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
