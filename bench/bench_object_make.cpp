// One random object made and dropped with the shipped kinds, artifacts and
// egos, at three depths, plain, good, great and very great.
#include "core/log.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/info_monsters.h"
#include "data/info_objects.h"
#include "data/info_terrain.h"
#include "data/init.h"
#include "object/artifact.h"
#include "object/object.h"
#include "object/object_make.h"
#include "support/game_data_file.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/world_tables.h"

#include "quiet_stdout.h"
#include "shipped_objects.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const worldpos bench_level = {5, 5, 0};

bool prepare()
{
    static int state = 0;
    if (state)
        return state > 0;
    state = -1;
    open_scratch_log("object_make");
    if (!load_object_files())
        return false;
    prepare_object_tables();
    alloc_level_cave(&bench_level);
    level_cave cave = find_level_cave(&bench_level);
    if (!cave)
        return false;
    for (int y = 1; y < MAX_HGT - 1; y++)
        for (int x = 1; x < MAX_WID - 1; x++)
            set_grid_feature(cave, y, x, FEAT_FLOOR);
    state = 1;
    return true;
}

// Range 0: the level; range 1: 0 plain, 1 good, 2 great, 3 very great.
void BM_place_random_object(benchmark::State &state)
{
    if (!prepare()) {
        state.SkipWithError("the shipped data files cannot be read");
        return;
    }
    int mode = (int)state.range(1);
    object_generation_level = (int16_t)state.range(0);
    // The very great search logs to standard output: /dev/null meanwhile.
    quiet_stdout quiet;
    rand_seed_table(5);
    int64_t made = 0;
    for (auto _ : state) {
        place_random_object(&bench_level, 30, 90, mode >= 1, mode >= 2, mode == 3, true,
                            default_item_theme, 0, 0);
        state.PauseTiming();
        level_cave cave = find_level_cave(&bench_level);
        made += cave[30][90].first_object != 0;
        // Released, so that every artifact may come again.
        delete_grid_objects(&bench_level, 30, 90, true);
        state.ResumeTiming();
    }
    state.counters["placed"] = benchmark::Counter((double)made / (double)state.iterations());
    compact_object_list(0, true);
}
BENCHMARK(BM_place_random_object)->ArgsProduct({{1, 40, 127}, {0, 1, 2, 3}});

} // namespace
