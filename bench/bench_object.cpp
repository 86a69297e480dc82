#include "core/log.h"
#include "data/info_objects.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/object_name.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

int bench_kind()
{
    static int kind = 0;
    if (kind)
        return kind;
    alloc_k_info();
    std::strcpy(k_name + 1, "& Long Sword~");
    k_info[1].name_offset = 1;
    k_info[1].tval = 23;
    k_info[1].sval = 17;
    k_info[1].cost = 300;
    max_k_idx = 2;
    init_object_flavours();
    reset_object_visuals();
    kind = 1;
    return kind;
}

// Slots taken and freed with all but a handful of the list in use: the freed
// slot must be found again without a search of the live list.
void BM_object_slots_near_full(benchmark::State &state)
{
    int k = bench_kind();
    reset_object_list();
    while (o_max < MAX_O_IDX) {
        int i = pop_object_slot();
        o_list[i].k_idx = (int16_t)k;
    }
    int victim = 1;
    for (auto _ : state) {
        // Free one slot and let the countdown drop its entry, then take it.
        victim = victim % (MAX_O_IDX - 1) + 1;
        wipe_object(&o_list[victim]);
        state.PauseTiming();
        tick_object_timeouts();
        state.ResumeTiming();
        int i = pop_object_slot();
        benchmark::DoNotOptimize(i);
        o_list[i].k_idx = (int16_t)k;
    }
    state.SetItemsProcessed(state.iterations());
    reset_object_list();
}
BENCHMARK(BM_object_slots_near_full);

void BM_describe_object(benchmark::State &state)
{
    int k = bench_kind();
    object_type o;
    prepare_object(&o, k);
    o.number = 3;
    o.dd = 2, o.ds = 5, o.to_h = 4, o.to_d = 6;
    o.ident |= IDENT_KNOWN;
    char buf[OBJECT_NAME_LEN];
    for (auto _ : state) {
        describe_object(0, buf, &o, 1, 3);
        benchmark::DoNotOptimize(buf);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_describe_object);

} // namespace
