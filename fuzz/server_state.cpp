// Any bytes as the server state file: the reader refuses or reads them, and
// never crashes, loops or reads out of bounds. Read in process against the
// game's own data; what one file put in the world (levels, towns, monsters,
// objects, houses, character ids) is let go before the next one.
#include "data/server_state.h"
#include "monster/monster.h"
#include "object/object.h"
#include "player/id_table.h"
#include "support/fuzz_fixture.h"
#include "world/cave.h"
#include "world/towns.h"
#include "world/world_tables.h"

#include <cstdint>
#include <cstdio>

static void forget_world()
{
    free_all_levels();
    reset_world_grid();
    reset_monster_list();
    reset_object_list();
    forget_houses();
    for (int b = 0; b < PLAYER_ID_BUCKETS; b++)
        while (player_id_buckets[b])
            remove_player_id_entry(player_id_buckets[b]->id);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        fuzz_start_game();
        forget_world();
        ready = true;
    }
    static const uint8_t empty = 0;
    FILE *fp = fmemopen(const_cast<uint8_t *>(size ? data : &empty), size ? size : 1, "rb");
    if (!fp)
        return 0;
    if (!size)
        std::fgetc(fp);
    uint8_t version[3];
    (void)read_server_file(fp, version);
    std::fclose(fp);
    forget_world();
    return 0;
}
