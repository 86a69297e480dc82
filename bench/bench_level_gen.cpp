// Levels generated per second for each dungeon kind, and the slowest, the
// median and the 99th percentile of 1,000 levels (also of 1,000 deep levels
// on which every room kind occurs), every level with its monsters placed from
// the shipped races and its objects and gold from the shipped kinds: a level
// change must fit well inside one 16.7 ms tick
// (the aim: 99 % under 2 ms, none over 8 ms).
//
// The counter `floor_hash` digests every floor of the thousand (each grid's
// feature, flags, occupant and first object; each monster's slot, race, grid,
// level, hit points, speed, energy, sleep and ego; each object's slot, kind,
// grid, count and magic) and the random state after the last: two builds
// that make the same floors give the same hash, so a change meant only for
// speed is checked against the build before it.
#include "core/log.h"
#include "core/rand.h"
#include "data/info_monsters.h"
#include "data/info_objects.h"
#include "data/info_terrain.h"
#include "data/config.h"
#include "data/init.h"
#include "monster/monster.h"
#include "monster/monster_select.h"
#include "object/object.h"
#include "support/game_data_file.h"
#include "world/cave.h"
#include "world/level_gen.h"
#include "world/rooms.h"
#include "world/world_tables.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define FLOOR_COUNTS_DUMP() CALLGRIND_DUMP_STATS
#else
#define FLOOR_COUNTS_DUMP() ((void)0)
#endif

namespace {

// The shipped terrain and dungeon kinds, and one 127-floor dungeon per kind.
bool prepare()
{
    static bool ready = false, ok = false;
    if (ready)
        return ok;
    ready = true;
    // Generation notes (caverns not carved and the like) go to a scratch log.
    static std::string log = "/tmp/quorvex_bench_level_gen." + std::to_string(getpid()) + ".log";
    log_open_at(log.c_str());
    // The open log stays writable; its name goes, so no run leaves it behind.
    unlink(log.c_str());
    std::atexit([] { unlink(log.c_str()); });
    ok = load_generation_files();
    if (!ok)
        return false;
    // The distance rings the drops search, then the races and kinds drawn
    // from the allocation tables as the server builds them.
    init_other_arrays();
    init_alloc_tables();
    filter_monster_table();
    reset_monster_list();
    for (int i = 0; i < WORLD_FEATURE_COUNT; i++)
        world_feature_flags[i] = f_info[i].flags;
    for (int k = 1; k < max_d_idx && k < MAX_WILD_X; k++) {
        worldpos w = {(int16_t)k, 2, 0};
        adddungeon(&w, 1, 127, d_info[k].flags1, d_info[k].flags2, nullptr, nullptr, false, 0);
        if (wild_grid[2][k].dungeon)
            wild_grid[2][k].dungeon->kind = (uint16_t)k;
    }
    return true;
}

double thread_cpu_ms()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec / 1e6;
}

void generate_one(int kind, int depth)
{
    worldpos w = {(int16_t)kind, 2, (int16_t)-depth};
    free_level_cave(&w);
    alloc_level_cave(&w);
    generate_cave(&w, 0);
    free_level_cave(&w);
}

void BM_LevelsPerSecond(benchmark::State &state)
{
    int kind = (int)state.range(0);
    if (!prepare() || kind >= max_d_idx || !d_info[kind].name) {
        state.SkipWithError("no such dungeon kind");
        return;
    }
    Rand_quick = 0;
    rand_seed_table(1234);
    int depth = 0;
    for (auto _ : state)
        generate_one(kind, depth++ % 127 + 1);
    state.SetItemsProcessed(state.iterations());
}
// The kinds of lib/game/d_info.txt: 1 to 27, then 30 (28 and 29 are unused).
BENCHMARK(BM_LevelsPerSecond)->DenseRange(1, 27)->Arg(30)->Unit(benchmark::kMillisecond);

// Floors chosen for counting by a profiler: QUORVEX_MARK_FLOORS lists their
// numbers in the run of BM_EveryRoomKind (comma-separated, or "all"), and those floors
// are made through generate_marked_floor alone, so that
//   valgrind --tool=callgrind --toggle-collect='*generate_marked_floor*'
// counts them and nothing else; with QUORVEX_FLOOR_DUMPS set too, each
// marked floor's counts go to a file of their own (the parts numbered in
// floor order).
// QUORVEX_FLOOR_TIMES set prints every floor's
// number, dungeon kind, depth, room kind, monsters and thread time there.
bool floor_marked(int i)
{
    static std::vector<int> marked;
    static bool read = false, all = false;
    if (!read) {
        read = true;
        const char *list = std::getenv("QUORVEX_MARK_FLOORS");
        all = list && std::strcmp(list, "all") == 0;
        if (list && !all)
            for (const char *c = list; *c;) {
                char *end;
                long v = std::strtol(c, &end, 10);
                if (end == c)
                    break;
                marked.push_back((int)v);
                c = *end == ',' ? end + 1 : end;
            }
    }
    return all || std::find(marked.begin(), marked.end(), i) != marked.end();
}

__attribute__((noinline)) void generate_marked_floor(const worldpos &w)
{
    generate_cave(&w, 0);
    asm volatile("" ::: "memory");
}

// Between floors, so each marked floor's counts stand alone.
__attribute__((noinline)) void dump_floor_counts()
{
    static const bool wanted = std::getenv("QUORVEX_FLOOR_DUMPS") != nullptr;
    if (wanted)
        FLOOR_COUNTS_DUMP();
}

// The wall-clock and thread times of the levels one run generated, and the
// digest of their contents.
struct level_times {
    std::vector<double> wall, cpu;
    uint64_t hash = 1469598103934665603ull;

    void mix(uint64_t v) { hash = (hash ^ v) * 1099511628211ull; }

    // Folds the floor just made into the digest (outside the timed part).
    void digest(const worldpos &w)
    {
        level_cave cave = find_level_cave(&w);
        for (int y = 0; cave && y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++) {
                const grid_cell_type *c = level_grid(cave, y, x);
                mix(c->feature);
                mix(c->info);
                mix((uint64_t)(uint16_t)c->occupant << 16 | (uint16_t)c->first_object);
            }
        for (int m = 1; m < m_max; m++) {
            const monster_type &mon = monster_list[m];
            if (!mon.r_idx || !(mon.wpos == w))
                continue;
            mix((uint64_t)m << 32 | (uint32_t)mon.r_idx << 16 | mon.my << 8 | mon.mx);
            mix((uint64_t)(uint32_t)mon.hp << 32 | (uint32_t)mon.max_hp);
            mix((uint64_t)(uint16_t)mon.level << 48 | (uint64_t)mon.speed << 40 |
                (uint64_t)(uint16_t)mon.energy << 24 | (uint64_t)(uint16_t)mon.sleep << 8);
            mix((uint64_t)mon.ego << 32 | (uint32_t)mon.exp);
        }
        for (int o = 1; o < o_max; o++) {
            const object_type &obj = o_list[o];
            if (!obj.k_idx || !(obj.wpos == w))
                continue;
            mix((uint64_t)o << 32 | (uint32_t)obj.k_idx << 16 | obj.iy << 8 | obj.ix);
            mix((uint64_t)obj.number << 56 | (uint64_t)obj.name1 << 48 |
                (uint64_t)obj.name2 << 40 | (uint64_t)obj.name2b << 32 | (uint32_t)obj.pval);
            mix((uint64_t)(uint16_t)obj.to_h << 48 | (uint64_t)(uint16_t)obj.to_d << 32 |
                (uint64_t)(uint16_t)obj.to_a << 16 | obj.dd << 8 | obj.ds);
            mix(obj.name3);
        }
    }

    // The random state after the last floor closes the digest; 48 bits, which
    // a counter's double holds exactly. The counter's display rounds it, so
    // it is also printed whole on the error stream.
    double final_hash(const char *name)
    {
        for (int i = 0; i < RAND_DEG; i++)
            mix(Rand_table[i]);
        mix((uint64_t)Rand_index << 32 | Rand_value);
        uint64_t h = hash & 0xffffffffffffULL;
        std::fprintf(stderr, "%s floor_hash %012llx\n", name,
                     (unsigned long long)h);
        return (double)h;
    }

    // Generates the level and times it; the thread time is returned.
    double generate(const worldpos &w, bool marked = false)
    {
        auto t0 = std::chrono::steady_clock::now();
        double c0 = thread_cpu_ms();
        if (marked) {
            generate_marked_floor(w);
            dump_floor_counts();
        } else
            generate_cave(&w, 0);
        cpu.push_back(thread_cpu_ms() - c0);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        return cpu.back();
    }

    // The median, the 99th percentile and the slowest, by the clock and by
    // the thread's own time, which other work on a busy machine does not
    // stretch.
    void report(benchmark::State &state)
    {
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        state.counters["p50_ms"] = wall[wall.size() / 2];
        state.counters["p99_ms"] = wall[wall.size() * 99 / 100];
        state.counters["slowest_ms"] = wall.back();
        state.counters["cpu_p50_ms"] = cpu[cpu.size() / 2];
        state.counters["cpu_p99_ms"] = cpu[cpu.size() * 99 / 100];
        state.counters["cpu_slowest_ms"] = cpu.back();
    }
};

// The next loaded dungeon kind after kind.
int next_dungeon_kind(int kind)
{
    do
        kind = kind % (max_d_idx - 1) + 1;
    while (!d_info[kind].name);
    return kind;
}

// 1,000 levels over every kind and depth; the counter is the slowest one.
void BM_SlowestOfAThousand(benchmark::State &state)
{
    if (!prepare()) {
        state.SkipWithError("no game data");
        return;
    }
    for (auto _ : state) {
        Rand_quick = 0;
        rand_seed_table(99);
        level_times t;
        int64_t monsters = 0, objects = 0;
        for (int i = 0, kind = 0; i < 1000; i++) {
            kind = next_dungeon_kind(kind);
            worldpos w = {(int16_t)kind, 2, (int16_t)-(i % 127 + 1)};
            free_level_cave(&w);
            alloc_level_cave(&w);
            t.generate(w);
            t.digest(w);
            for (int m = 1; m < m_max; m++)
                monsters += monster_list[m].r_idx && monster_list[m].wpos == w;
            for (int o = 1; o < o_max; o++)
                objects += o_list[o].k_idx && o_list[o].wpos == w;
            // The level's monsters leave with it.
            free_level_cave(&w);
        }
        t.report(state);
        state.counters["floor_hash"] = t.final_hash("BM_SlowestOfAThousand");
        state.counters["monsters_per_level"] = (double)monsters / (double)t.wall.size();
        state.counters["objects_per_level"] = (double)objects / (double)t.wall.size();
    }
}
BENCHMARK(BM_SlowestOfAThousand)->Iterations(1)->Unit(benchmark::kMillisecond);

// 1,000 deep floors on which every room kind occurs: nearly every room try
// is unusual, and each level in turn offers one kind first on every try (or
// none, for the usual choice). Besides the median, the 99th percentile and
// the slowest level, the slowest of each kind.
void BM_EveryRoomKind(benchmark::State &state)
{
    if (!prepare()) {
        state.SkipWithError("no game data");
        return;
    }
    int32_t saved_unusual = cfg.dun_unusual;
    cfg.dun_unusual = 10;
    for (auto _ : state) {
        Rand_quick = 0;
        rand_seed_table(2024);
        level_times t;
        double worst_of_kind[ROOM_KINDS] = {};
        for (int i = 0, kind = 0; i < 1000; i++) {
            kind = next_dungeon_kind(kind);
            forced_room_kind = i % ROOM_KINDS;
            worldpos w = {(int16_t)kind, 2, (int16_t)-(60 + i % 68)};
            free_level_cave(&w);
            alloc_level_cave(&w);
            double ms = t.generate(w, floor_marked(i));
            worst_of_kind[forced_room_kind] = std::max(worst_of_kind[forced_room_kind], ms);
            if (std::getenv("QUORVEX_FLOOR_TIMES")) {
                int monsters = 0;
                for (int m = 1; m < m_max; m++)
                    monsters += monster_list[m].r_idx && monster_list[m].wpos == w;
                std::fprintf(stderr, "floor %d kind %d depth %d room %d monsters %d cpu_ms %.3f\n", i,
                             kind, -w.wz, forced_room_kind, monsters, ms);
            }
            t.digest(w);
            free_level_cave(&w);
        }
        forced_room_kind = 0;
        t.report(state);
        state.counters["floor_hash"] = t.final_hash("BM_EveryRoomKind");
        for (int k = 0; k < ROOM_KINDS; k++)
            state.counters["cpu_slowest_kind" + std::to_string(k) + "_ms"] = worst_of_kind[k];
    }
    cfg.dun_unusual = saved_unusual;
}
BENCHMARK(BM_EveryRoomKind)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
