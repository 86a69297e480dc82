#include "core/level_change.h"
#include "core/rand.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/world_tables.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int FLOOR = 1, WALL = 56;
const worldpos arrival_level = {30, 31, 0};

// A character arriving by a crowded spot: a surface level of floor with one
// grid in six a wall, and every grid within the argument's distance of the
// spot taken by someone, so that the placement must reach beyond them (at 16,
// well out: past the walls, little of it is still in sight).
void BM_arrival_by_crowded_spot(benchmark::State &state)
{
    const int crowd = (int)state.range(0);
    world_feature_flags[FLOOR] = FF_FLOOR;
    world_feature_flags[WALL] = 0;
    alloc_level_cave(&arrival_level);
    level_cave c = find_level_cave(&arrival_level);
    const int y0 = 33, x0 = 98;
    {
        rand_quick_guard g(7);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++) {
                set_grid_feature(c, y, x, (rand_int(6) == 0 ? WALL : FLOOR));
                int dy = y > y0 ? y - y0 : y0 - y, dx = x > x0 ? x - x0 : x0 - x;
                if (dy <= crowd && dx <= crowd)
                    c[y][x].occupant = 1;
            }
    }
    set_level_up_y(&arrival_level, y0);
    set_level_up_x(&arrival_level, x0);
    auto p = std::make_unique<player_type>();
    p->wpos = arrival_level;
    p->cur_hgt = MAX_HGT;
    p->cur_wid = MAX_WID;
    rand_quick_guard g(11);
    for (auto _ : state) {
        int y = 0, x = 0;
        benchmark::DoNotOptimize(find_arrival_grid(p.get(), c, ARRIVE_UP_STAIR, &y, &x));
        benchmark::DoNotOptimize(y + x);
    }
    free_level_cave(&arrival_level);
}
BENCHMARK(BM_arrival_by_crowded_spot)->Arg(0)->Arg(3)->Arg(12)->Arg(16)->Unit(benchmark::kMicrosecond);

} // namespace
