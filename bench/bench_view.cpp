#include "core/rand.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int FLOOR = 1, WALL = 56;
const worldpos view_level = {31, 31, 0};

// One player with a torch walking back and forth across a full level with
// one grid in six a wall: each step recomputes his view and light.
void BM_view_update_one_player(benchmark::State &state)
{
    world_feature_flags[FLOOR] = FF_FLOOR;
    world_feature_flags[WALL] = 0;
    alloc_level_cave(&view_level);
    level_cave c = find_level_cave(&view_level);
    {
        rand_quick_guard g(99);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                set_grid_feature(c, y, x, (rand_int(6) == 0 ? WALL : FLOOR));
    }
    auto p = std::make_unique<player_type>();
    p->wpos = view_level;
    p->cur_hgt = MAX_HGT;
    p->cur_wid = MAX_WID;
    p->cur_lite = 2;
    p->py = 33;
    set_player_slot(1, p.get());
    NumPlayers = 1;
    int x = 20, dir = 1;
    for (auto _ : state) {
        x += dir;
        if (x >= 178 || x <= 20)
            dir = -dir;
        p->px = (int16_t)x;
        recompute_player_view(1);
        recompute_player_light(1);
        benchmark::DoNotOptimize(p->view_n);
    }
    clear_player_light(1);
    clear_player_view(1);
    set_player_slot(1, nullptr);
    NumPlayers = 0;
    free_level_cave(&view_level);
}
BENCHMARK(BM_view_update_one_player);

} // namespace
