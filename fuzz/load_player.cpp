// Feeds fuzz input to the save-file loader as a character's save file. An
// input whose first byte is even is taken as the plain bytes of a file: it is
// chained and given its correct sums, so the loader's paths past the sum
// check are reached; an odd first byte means the rest is the file as it is.
#include "core/intern.h"
#include "core/memory.h"
#include "core/log.h"
#include "data/config.h"
#include "data/info_objects.h"
#include "data/paths.h"
#include "data/player_file.h"
#include "data/save_chain.h"
#include "data/text_files.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/object_kind.h"
#include "player/hostility.h"
#include "player/player.h"
#include "support/fuzz_fixture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static std::string save_dir;
static char save_path[4096];

static void set_up_once()
{
    fuzz_quiet_log();
    save_dir = fuzz_scratch_dir();
    std::snprintf(save_path, sizeof save_path, "%s/Tester", save_dir.c_str());
    lib_dir_save = string_duplicate(save_dir.c_str());
    alloc_k_info();
    alloc_a_info();
    alloc_e_info();
    max_k_idx = 1;
    const int kinds[][2] = {{23, 1}, {75, 3}, {45, 2}, {127, 0}};
    for (const auto &k : kinds) {
        object_kind_type *kind = &k_info[max_k_idx++];
        kind->name_offset = 1;
        kind->tval = (uint8_t)k[0];
        kind->sval = (uint8_t)k[1];
        kind->cost = 10;
        kind->weight = 10;
    }
    max_a_idx = 1;
    max_e_idx = 1;
}

static void write_input(const uint8_t *data, size_t size)
{
    // Made in memory, then written over the save file in place.
    char *bytes = nullptr;
    size_t length = 0;
    FILE *f = open_memstream(&bytes, &length);
    if (!f)
        std::abort();
    if (size > 0 && (data[0] & 1)) {
        std::fwrite(data + 1, 1, size - 1, f);
    } else {
        uint8_t version[3] = {4, 3, 0};
        size_t at = 1;
        for (int i = 0; i < 3 && at < size; i++)
            version[i] = data[at++];
        std::fwrite(version, 1, 3, f);
        std::fputc(0x5A, f);
        save_writer.stream = f;
        save_writer.chain = 0x5A;
        save_writer.plain_sum = 0;
        save_writer.stored_sum = 0;
        for (; at < size; at++)
            write_save_byte(data[at]);
        uint32_t plain = save_writer.plain_sum;
        write_save_u32(plain);
        uint32_t stored = save_writer.stored_sum;
        write_save_u32(stored);
    }
    std::fclose(f);
    fuzz_write_file(save_path, (const uint8_t *)bytes, length);
    std::free(bytes);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        set_up_once();
        ready = true;
    }
    reset_server_opts();
    cfg.runlevel = 6;
    reset_interned_strings();
    write_input(data, size);

    player_type *p = alloc_player_record();
    set_player_slot(1, p);
    std::strcpy(p->name, "Tester");
    if (!set_player_basename(1, true, nullptr))
        std::abort();
    const char *why = nullptr;
    bool ok = load_player(1, &why);
    // A refusal always carries its reason.
    if (!ok && !why)
        std::abort();
    if (ok && character_loaded) {
        // The pack may hold one more than its slots: the overflow slot,
        // dropped at the first pack check after the load.
        if (p->inven_cnt < 0 || p->inven_cnt > INVEN_PACK + 1 || p->equip_cnt < 0 ||
            p->equip_cnt > INVEN_TOTAL - INVEN_WIELD)
            std::abort();
        // What was loaded saves again.
        if (!save_player(1))
            std::abort();
    }
    free_hostile_list(&p->hostile);
    free_hostile_list(&p->ignore_list);
    free_player_record(p);
    set_player_slot(1, nullptr);
    // What the load interned goes within the input: held over to the next
    // one, it would count as this input's growth and cost a leak check.
    reset_interned_strings();
    return 0;
}
