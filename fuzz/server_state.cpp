// Any bytes as the server state file: the reader refuses or reads them, and
// never crashes, loops or reads out of bounds. Read in process against the
// game's own data, into the world the server reads its state file into (the
// grid with the start town and its stocked stores); what one file put in the
// world (levels, towns, monsters, objects, houses, character ids) is let go
// before the next one, and the start town comes back as a copy of the one
// made at start, since stocking its stores anew would cost more than the
// rest of an input.
#include "core/intern.h"
#include "core/memory.h"
#include "data/server_state.h"
#include "monster/monster.h"
#include "object/object.h"
#include "object/store.h"
#include "player/id_table.h"
#include "support/fuzz_fixture.h"
#include "world/cave.h"
#include "world/towns.h"
#include "world/world_tables.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The world grid and the town list as reset_world_grid left them.
wild_sector_type fresh_grid[MAX_WILD_Y][MAX_WILD_X];
std::vector<town_site_type> fresh_towns;
std::vector<std::vector<store_type>> fresh_stores;
std::vector<std::vector<std::vector<object_type>>> fresh_stock;

void keep_fresh_world()
{
    std::memcpy((void *)fresh_grid, (const void *)wild_grid, sizeof fresh_grid);
    for (int t = 0; t < town_count; t++) {
        const town_site_type &town = town_list[t];
        fresh_towns.push_back(town);
        fresh_stores.emplace_back(town.stores, town.stores + (town.stores ? town.num_stores : 0));
        fresh_stock.emplace_back();
        for (const store_type &st : fresh_stores.back())
            fresh_stock.back().emplace_back(st.stock, st.stock + (st.stock ? st.stock_size : 0));
    }
}

// Copies of the kept towns in memory owned as add_town's are, so that the
// reader or the next reset frees them as its own.
void restore_fresh_towns()
{
    free_town_list();
    if (fresh_towns.empty())
        return;
    town_list = (town_site_type *)mem_allocate((int32_t)(fresh_towns.size() * sizeof(town_site_type)));
    for (size_t t = 0; t < fresh_towns.size(); t++) {
        town_site_type *town = &town_list[t];
        *town = fresh_towns[t];
        if (!town->stores)
            continue;
        town->stores = (store_type *)mem_allocate((int32_t)(town->num_stores * sizeof(store_type)));
        for (int i = 0; i < town->num_stores; i++) {
            store_type *st = &town->stores[i];
            *st = fresh_stores[t][(size_t)i];
            if (!st->stock)
                continue;
            st->stock = (object_type *)mem_allocate((int32_t)(st->stock_size * sizeof(object_type)));
            std::memcpy((void *)st->stock, fresh_stock[t][(size_t)i].data(),
                        st->stock_size * sizeof(object_type));
        }
    }
    town_count = (uint16_t)fresh_towns.size();
}

// The monster list as reset_monster_list leaves it, at the cost of the
// slots in use: the reader takes every slot through alloc_monster_slot, so
// none past m_max holds anything, and the whole list is ten megabytes.
void forget_monsters()
{
    int32_t used = m_max < MAX_M_IDX ? m_max : MAX_M_IDX;
    fuzz_check(used == MAX_M_IDX || !monster_list[used].r_idx);
    // A monster with a record of its own takes the full reset, which lets
    // the records go.
    for (int i = 1; i < used; i++)
        if (monster_list[i].race_record) {
            reset_monster_list();
            return;
        }
    std::memset((void *)monster_list, 0, sizeof(monster_type) * (size_t)used);
    m_max = 1;
    monster_slot_cursor = 1;
    live_monster_count = 0;
    breeder_count = 0;
}

// The inscriptions the start interned; what a file added goes with it. Kept,
// the table would fill within the first million inputs, every later
// inscription would be looked for among all 4096 and then refused.
int16_t fresh_interned = 1;

void forget_inscriptions()
{
    for (int i = fresh_interned; i < interned_count; i++) {
        string_release(interned_strings[i]);
        interned_strings[i] = nullptr;
    }
    interned_count = fresh_interned;
}

void forget_world()
{
    free_all_levels();
    // With every level gone no sector holds anything of its own.
    for (int y = 0; y < MAX_WILD_Y; y++)
        for (int x = 0; x < MAX_WILD_X; x++)
            fuzz_check(!wild_grid[y][x].cave && !wild_grid[y][x].tower && !wild_grid[y][x].dungeon);
    std::memcpy((void *)wild_grid, (const void *)fresh_grid, sizeof fresh_grid);
    restore_fresh_towns();
    forget_monsters();
    reset_object_list();
    forget_houses();
    forget_inscriptions();
    for (int b = 0; b < PLAYER_ID_BUCKETS; b++)
        while (player_id_buckets[b])
            remove_player_id_entry(player_id_buckets[b]->id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        fuzz_start_game();
        free_all_levels();
        reset_world_grid();
        keep_fresh_world();
        fresh_interned = interned_count;
        forget_world();
        // Once in full: the start left the list as it pleased.
        reset_monster_list();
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
