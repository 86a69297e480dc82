// Store turnovers with the shipped data: one turnover of each shipped store
// type, the ten turnovers an entering customer catches up at most (well
// inside one 16.7 ms tick, aim under 2 ms), and the upkeep of every store of
// a new world's towns (aim: one tick).
#include "core/log.h"
#include "core/maintenance.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/info_misc.h"
#include "data/info_monsters.h"
#include "data/info_objects.h"
#include "data/info_terrain.h"
#include "data/init.h"
#include "data/paths.h"
#include "object/store.h"
#include "support/game_data_file.h"
#include "world/cave.h"
#include "world/towns.h"
#include "world/world_gen.h"
#include "world/world_tables.h"

#include "quiet_stdout.h"
#include "shipped_objects.h"

#include <benchmark/benchmark.h>
#include <string>
#include <unistd.h>

namespace {

bool prepare()
{
    static int state = 0;
    if (state)
        return state > 0;
    state = -1;
    open_scratch_log("store");
    if (!load_object_files() || !load_game_file(alloc_d_info, parse_d_info, "d_info.txt") ||
        !load_game_file(alloc_ba_info, parse_ba_info, "ba_info.txt") ||
        !load_game_file(alloc_ow_info, parse_ow_info, "ow_info.txt") ||
        !load_game_file(alloc_st_info, parse_st_info, "st_info.txt"))
        return false;
    static std::string game = std::string(QUORVEX_SOURCE_DIR) + "/lib/game";
    lib_dir_game = game.data();
    prepare_object_tables();
    quiet_stdout quiet;
    reset_world_grid();
    state = 1;
    return true;
}

void BM_maintain_store(benchmark::State &state)
{
    if (!prepare()) {
        state.SkipWithError("the shipped data files cannot be read");
        return;
    }
    int s = (int)state.range(0);
    if (s >= town_list[0].num_stores) {
        state.SkipWithError("no such store type in the shipped data");
        return;
    }
    quiet_stdout quiet;
    rand_seed_table(7);
    store_type *st = &town_list[0].stores[s];
    for (auto _ : state)
        maintain_store(st);
    state.counters["stock"] = st->stock_num;
}
BENCHMARK(BM_maintain_store)->DenseRange(0, 65)->Unit(benchmark::kMicrosecond);

// The catch-up of an entry after a long absence: ten turnovers of the first
// store.
void BM_store_catch_up(benchmark::State &state)
{
    if (!prepare()) {
        state.SkipWithError("the shipped data files cannot be read");
        return;
    }
    quiet_stdout quiet;
    rand_seed_table(8);
    store_type *st = &town_list[0].stores[(int)state.range(0)];
    for (auto _ : state)
        for (int i = 0; i < STORE_CATCH_UP_MAX; i++)
            maintain_store(st);
}
BENCHMARK(BM_store_catch_up)->Arg(0)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_store_upkeep_all(benchmark::State &state)
{
    if (!prepare()) {
        state.SkipWithError("the shipped data files cannot be read");
        return;
    }
    quiet_stdout quiet;
    reset_world_grid();
    world_seed = 3;
    grow_world_terrain();
    place_towns_and_dungeons();
    rand_seed_table(9);
    for (auto _ : state)
        store_upkeep_all();
    state.counters["towns"] = town_count;
}
BENCHMARK(BM_store_upkeep_all)->Unit(benchmark::kMillisecond);

} // namespace
