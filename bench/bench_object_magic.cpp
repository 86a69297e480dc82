// Magic on objects with the shipped kinds, artifacts and egos: one random
// artifact build, one ego build, the bonus rebuild of a character wearing a
// random artifact or ego item in every slot (rebuilt every pass), and
// apply_magic at three depths with each forcing flag.
#include "core/log.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/info_objects.h"
#include "object/ego_powers.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/object_magic.h"
#include "object/random_artifact.h"
#include "object/tval.h"
#include "player/player.h"
#include "support/game_data_file.h"
#include "world/worldpos.h"

#include "bench_character.h"
#include "quiet_stdout.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

bool load_shipped_items()
{
    static int loaded = 0;
    if (loaded)
        return loaded > 0;
    loaded = -1;
    if (!load_game_file(alloc_k_info, parse_k_info, "k_info.txt") ||
        !load_game_file(alloc_a_info, parse_a_info, "a_info.txt") ||
        !load_game_file(alloc_e_info, parse_e_info, "e_info.txt"))
        return false;
    reset_server_opts();
    loaded = 1;
    return true;
}

object_type made(int tval, int sval)
{
    object_type o;
    prepare_object(&o, find_kind_index(tval, sval));
    return o;
}

void BM_build_random_artifact(benchmark::State &state)
{
    if (!load_shipped_items()) {
        state.SkipWithError("the shipped item files cannot be read");
        return;
    }
    object_type o = made(TV_SWORD, 7);
    o.name1 = ART_RANDART;
    uint32_t seed = 1;
    artifact_type a;
    for (auto _ : state) {
        o.name3 = seed++ * 2654435761u;
        benchmark::DoNotOptimize(build_random_artifact(&o, &a));
    }
}
BENCHMARK(BM_build_random_artifact);

void BM_build_ego_powers(benchmark::State &state)
{
    if (!load_shipped_items()) {
        state.SkipWithError("the shipped item files cannot be read");
        return;
    }
    object_type o = made(TV_SWORD, 7);
    rand_seed_table(5);
    while (!o.name2)
        choose_ego_type(60, &o, true);
    uint32_t seed = 1;
    artifact_type a;
    for (auto _ : state) {
        o.name3 = seed++ * 2654435761u;
        build_ego_powers(&o, &a);
        benchmark::DoNotOptimize(a.flags1);
    }
}
BENCHMARK(BM_build_ego_powers);

const worldpos bench_town = {30, 30, 0};

// Every worn slot holds a random artifact or an ego item, so each rebuild
// builds their records again.
void BM_bonus_rebuild_magic_in_every_slot(benchmark::State &state)
{
    if (!load_shipped_items()) {
        state.SkipWithError("the shipped item files cannot be read");
        return;
    }
    player_type *p = bench_character(bench_town);
    const int kinds[INVEN_TOTAL - INVEN_WIELD][2] = {
        {23, 7}, {19, 13}, {45, 24}, {45, 28}, {40, 5}, {39, 1}, {37, 4},
        {35, 1}, {34, 1}, {32, 1}, {31, 1},  {30, 1}, {17, 1}, {39, 0}};
    rand_seed_table(9);
    for (int slot = INVEN_WIELD; slot < INVEN_TOTAL; slot++) {
        const int *kv = kinds[slot - INVEN_WIELD];
        object_type o = made(kv[0], kv[1]);
        if (!o.k_idx)
            continue;
        if (slot % 2 == 0 || !choose_ego_type(60, &o, true)) {
            o.name1 = ART_RANDART;
            o.name3 = draw_object_seed();
            artifact_type a;
            if (!build_random_artifact(&o, &a))
                o.name1 = 0;
        }
        p->inventory[slot] = o;
    }
    time_bonus_rebuilds(state, p);
}
BENCHMARK(BM_bonus_rebuild_magic_in_every_slot);

// apply_magic on a fresh sword at a depth (range 0) with a forcing flag
// (range 1: 0 good, 1 great, 2 verygreat).
void BM_apply_magic(benchmark::State &state)
{
    if (!load_shipped_items()) {
        state.SkipWithError("the shipped item files cannot be read");
        return;
    }
    int depth = (int)state.range(0);
    int mode = (int)state.range(1);
    int k = find_kind_index(TV_SWORD, 7);
    // verygreat logs its search, echoed to standard output: that goes to
    // /dev/null while the loop runs.
    quiet_stdout quiet;
    rand_seed_table(3);
    worldpos w{0, 0, (int16_t)-depth};
    for (auto _ : state) {
        object_type o;
        prepare_object(&o, k);
        apply_magic(&w, &o, depth, true, mode == 0, mode == 1, mode == 2, true);
        benchmark::DoNotOptimize(o.to_h);
        if (o.name1 && o.name1 != ART_RANDART)
            a_info[o.name1].existing = 0;
    }
}
BENCHMARK(BM_apply_magic)->ArgsProduct({{1, 50, 127}, {0, 1, 2}});

} // namespace
