// Saving and loading one full character: the cost every logout, autosave and
// login pays.
#include "core/intern.h"
#include "core/log.h"
#include "data/config.h"
#include "data/info_objects.h"
#include "data/paths.h"
#include "data/player_file.h"
#include "data/text_files.h"
#include "object/object_kind.h"
#include "player/hostility.h"
#include "player/player.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

// A writable array, since mkdtemp puts the real name over the six X's. It is used until the exit
// handler runs.
static char bench_dir[] = "/tmp/quorvex-bench-save-XXXXXX";

// Does the shared setup once, then puts a newly filled record in slot 1 on each call. The caller
// gives it back with release() before asking for another.
static player_type *full_character()
{
    // Guards mkdtemp above all: after the first call the template no longer ends in XXXXXX, and a
    // second call would fail.
    static bool ready = false;
    if (!ready) {
        log_open_at("/dev/null");
        if (!mkdtemp(bench_dir))
            std::abort();
        // The directory goes with the program, whichever benchmark ran last:
        // the library runs each benchmark several times, so none removes it.
        std::atexit([] { std::filesystem::remove_all(bench_dir); });
        lib_dir_save = bench_dir;
        alloc_k_info();
        max_k_idx = 1;
        object_kind_type *k = &k_info[max_k_idx++];
        k->name_offset = 1;
        k->tval = 23;
        k->sval = 1;
        k->cost = 10;
        k->weight = 100;
        reset_server_opts();
        ready = true;
    }
    player_type *p = alloc_player_record();
    set_player_slot(1, p);
    std::strcpy(p->name, "Bencher");
    // This call gets the slot number and not the record, so the slot and the name are filled in
    // first.
    set_player_basename(1, true, nullptr);
    p->lev = 30;
    for (int i = 0; i < MAX_SKILLS; i++)
        p->s_info[i].value = i * 100;
    for (int i = 0; i < MAX_R_IDX; i++)
        p->r_killed[i] = (int16_t)(i % 9);
    // Along row 0 the values go 0, 3, 6, 2: each step adds 31, which is 3 modulo 7, so no two
    // neighbours in a row are equal.
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            p->cave_flag[y][x] = (uint8_t)((x * 31 + y) % 7);   // many short runs
    for (int i = 0; i < INVEN_TOTAL; i++) {
        object_type &o = p->inventory[i];
        o.k_idx = 1;
        o.tval = 23;
        o.sval = 1;
        o.number = 1;
        o.weight = 100;
    }
    return p;
}

// The hostile list hangs off the record, so it is freed while the record still exists.
static void release(player_type *p)
{
    free_hostile_list(&p->hostile);
    free_player_record(p);
    set_player_slot(1, nullptr);
}

static void BM_save_player(benchmark::State &state)
{
    player_type *p = full_character();
    for (auto _ : state)
        if (!save_player(1))
            state.SkipWithError("save failed");
    // The path is stored in the record, so the file is removed before release().
    unlink(p->savefile);
    release(p);
}
BENCHMARK(BM_save_player);

static void BM_load_player(benchmark::State &state)
{
    player_type *p = full_character();
    if (!save_player(1))
        state.SkipWithError("save failed");
    // A copy, because the loop frees the record that holds the path.
    std::string path = p->savefile;
    for (auto _ : state) {
        // The timer is not paused, so releasing and refilling the record count towards each load.
        release(Players_real[1]);
        p = full_character();
        const char *why = nullptr;
        if (!load_player(1, &why) || !character_loaded)
            state.SkipWithError("load failed");
    }
    unlink(path.c_str());
    release(Players_real[1]);
}
BENCHMARK(BM_load_player);
