/*
 * Writes the world's state to the file "server" and reads it back, one section after another. The
 * fields carry no tags, so each section's reader must take exactly the bytes its writer put out,
 * in the same order. Readers fill the global tables directly and return 0 or a refusal code; the
 * first refusal ends the load and may leave tables partly filled. The order of sections matters:
 * stored levels are checked against the dungeons and towers of the wilderness, and house doors are
 * hung on levels already read. A save is built whole in memory, then written at once or queued.
 */
#include "data/server_state.h"

#include "core/log.h"
#include "core/memory.h"
#include "core/startup.h"
#include "core/tick.h"
#include "data/guild_hall.h"
#include "data/paths.h"
#include "data/player_file.h"
#include "data/save_chain.h"
#include "data/save_queue.h"
#include "monster/monster.h"
#include "object/artifact.h"
#include "object/house.h"
#include "object/object.h"
#include "object/store.h"
#include "player/account.h"
#include "player/guild.h"
#include "player/id_table.h"
#include "player/kill_quest.h"
#include "player/party.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/house_shape.h"
#include "world/level_util.h"
#include "world/towns.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// What the sections hold at most.
static constexpr uint16_t STATE_RACES = MAX_R_IDX;
static constexpr uint16_t STATE_ARTIFACTS = MAX_A_IDX;
// The reader uses the record number as the index into party_table, and likewise for guilds, so
// these limits also keep it inside the slots the writer stores.
static constexpr uint16_t STATE_PARTIES = MAX_PARTIES;
static constexpr uint16_t STATE_GUILDS = MAX_GUILDS;
static constexpr uint32_t STATE_MONSTERS = MAX_M_IDX;
// The object count is stored in 16 bits, so this limit must not let a count above 65535 through.
static constexpr uint32_t STATE_OBJECTS = MAX_O_IDX;
// The house table is grown to the count in the file, so this bounds what a damaged count could ask
// for.
static constexpr uint32_t STATE_HOUSES = 65536;
// A town stands on a sector, so there are never more towns than sectors.
static constexpr int STATE_TOWNS = MAX_WILD_X * MAX_WILD_Y;
// Stands in all three coordinates of a level to end the list of stored levels.
static constexpr int16_t FLOOR_END = 0x7FFF;

// The version of the file being read; older files lack some fields.
static uint8_t reading_version[3];
// Set when the file is shorter than its header.
static bool header_short;

static bool version_before(int major, int minor, int patch)
{
    if (reading_version[0] != major)
        return reading_version[0] < major;
    if (reading_version[1] != minor)
        return reading_version[1] < minor;
    return reading_version[2] < patch;
}

// A null save directory gives a path in the current directory. A path too long for the buffer is
// cut and still ends in NUL.
static void state_path(char *buf, size_t n, const char *name)
{
    std::snprintf(buf, n, "%s/%s", lib_dir_save ? lib_dir_save : ".", name);
}

// ---- race lore, artifacts, parties ----

static void write_race_lore()
{
    // The count is the fixed limit and not the number of races loaded: rows the race table lacks
    // are written from an empty record, so the section keeps one size.
    write_save_u16(STATE_RACES);
    for (uint32_t i = 0; i < STATE_RACES; i++) {
        monster_race_type none = {};
        const monster_race_type *r = i < (uint32_t)race_rows() ? &r_info[i] : &none;
        write_save_u16(r->seen_count);
        write_save_u16(r->kills);
        write_save_u16(r->slain_by_players);
        write_save_u16(r->slain_total);
        write_save_byte(r->wake_count);
        write_save_byte(r->ignore_count);
        // The sign travels in the bit pattern: -1 is stored as 4294967295 and the reader's cast
        // makes it -1 again.
        write_save_u32((uint32_t)r->respawn_value);
        write_save_byte(r->gold_drops);
        write_save_byte(r->item_drops);
        write_save_byte(r->innate_casts);
        write_save_byte(r->spell_casts);
        for (int b = 0; b < MONSTER_BLOWS; b++)
            write_save_byte(r->blow_count[b]);
        write_save_u32(r->known_flags1);
        write_save_u32(r->known_flags2);
        write_save_u32(r->known_flags3);
        write_save_u32(r->known_flags4);
        write_save_u32(r->known_flags5);
        write_save_u32(r->known_flags6);
        write_save_byte(r->max_num);
        // Three filler bytes end each record. The reader discards as many, so the two loops must
        // change together.
        for (int z = 0; z < 3; z++)
            write_save_byte(0);
    }
}

static int read_race_lore()
{
    uint16_t count;
    read_save_u16(&count);
    // A count below the limit is accepted, and the rows past it keep what they held.
    if (count > STATE_RACES) {
        server_log("Too many (%u) monster races!\n", (unsigned)count);
        return STATE_TOO_MANY_RACES;
    }
    for (uint32_t i = 0; i < count; i++) {
        monster_race_type scratch = {};
        // Records for races the table does not have must still be read, or the next section would
        // start at the wrong byte. They go into scratch and are dropped.
        monster_race_type *r = i < (uint32_t)race_rows() ? &r_info[i] : &scratch;
        uint8_t zero;
        read_save_u16(&r->seen_count);
        read_save_u16(&r->kills);
        read_save_u16(&r->slain_by_players);
        read_save_u16(&r->slain_total);
        read_save_byte(&r->wake_count);
        read_save_byte(&r->ignore_count);
        uint32_t respawn;
        read_save_u32(&respawn);
        r->respawn_value = (int32_t)respawn;
        read_save_byte(&r->gold_drops);
        read_save_byte(&r->item_drops);
        read_save_byte(&r->innate_casts);
        read_save_byte(&r->spell_casts);
        for (int b = 0; b < MONSTER_BLOWS; b++)
            read_save_byte(&r->blow_count[b]);
        read_save_u32(&r->known_flags1);
        read_save_u32(&r->known_flags2);
        read_save_u32(&r->known_flags3);
        read_save_u32(&r->known_flags4);
        read_save_u32(&r->known_flags5);
        read_save_u32(&r->known_flags6);
        read_save_byte(&r->max_num);
        for (int z = 0; z < 3; z++)
            read_save_byte(&zero);
        // Tested for each record, before the values are adjusted. The row may already hold part of
        // a cut record, which is why the caller refuses the whole load.
        if (save_reader.at_end)
            return STATE_TRUNCATED;
        // A race cannot have been slain more often than it was seen: seen 3 and slain 5 becomes
        // seen 5.
        if (r->seen_count < r->slain_total)
            r->seen_count = r->slain_total;
        // Only flags the race really has can be known.
        r->known_flags1 &= r->flags1;
        r->known_flags2 &= r->flags2;
        r->known_flags3 &= r->flags3;
        r->known_flags4 &= r->flags4;
        r->known_flags5 &= r->flags5;
        r->known_flags6 &= r->flags6;
    }
    return 0;
}

// Gives 0 while the table or its header is null, so callers need only compare an index with it.
// Artifacts are then written as zeros, and those read are dropped.
static uint32_t artifact_rows()
{
    return (a_info && a_head) ? a_head->max_records : 0;
}

static void write_artifacts()
{
    write_save_u16(STATE_ARTIFACTS);
    for (uint32_t i = 0; i < STATE_ARTIFACTS; i++) {
        bool have = i < artifact_rows();
        write_save_byte(have ? a_info[i].existing : 0);
        write_save_byte(have ? a_info[i].known : 0);
        write_save_byte(0);
        write_save_byte(0);
    }
}

static int read_artifacts()
{
    uint16_t count;
    read_save_u16(&count);
    if (count > STATE_ARTIFACTS) {
        server_log("Too many (%u) artifacts!\n", (unsigned)count);
        return STATE_TOO_MANY_ARTIFACTS;
    }
    for (uint32_t i = 0; i < count; i++) {
        uint8_t existing, known, zero;
        read_save_byte(&existing);
        read_save_byte(&known);
        read_save_byte(&zero);
        read_save_byte(&zero);
        // The four bytes are consumed first and stored only if the row exists, which keeps the
        // reader in step with a file that has more artifacts than the table.
        if (i < artifact_rows()) {
            a_info[i].existing = existing;
            a_info[i].known = known;
        }
    }
    // The loop is bounded by the checked count, so one test after it is enough. Rows may have been
    // changed by then.
    return save_reader.at_end ? STATE_TRUNCATED : 0;
}

static void write_parties()
{
    // Every slot is written, used or not, because a party's slot is known only from its position
    // in this section.
    write_save_u16(STATE_PARTIES);
    for (int i = 0; i < STATE_PARTIES; i++) {
        const party_record_type *p = &party_table[i];
        write_save_string(p->name);
        write_save_string(p->owner);
        write_save_s32(p->members);
        write_save_s32(p->created);
        write_save_byte(p->mode);
    }
}

static int read_parties()
{
    uint16_t count;
    read_save_u16(&count);
    if (count > STATE_PARTIES) {
        server_log("Too many (%u) parties!\n", (unsigned)count);
        return STATE_TOO_MANY_PARTIES;
    }
    for (int i = 0; i < count; i++) {
        party_record_type *p = &party_table[i];
        read_save_string(p->name, sizeof p->name);
        read_save_string(p->owner, sizeof p->owner);
        read_save_s32(&p->members);
        read_save_s32(&p->created);
        // Files before 4.1.7 have no mode byte. Reading one there would take the first byte of the
        // next record, so the mode is set to 0 instead.
        p->mode = 0;
        if (!version_before(4, 1, 7))
            read_save_byte(&p->mode);
        if (save_reader.at_end)
            return STATE_TRUNCATED;
    }
    // For a file before 4.2.4 the slots past its count are made nameless, so no party from earlier
    // table contents stays there. For later files those slots are left as they are.
    if (version_before(4, 2, 4))
        for (int i = count; i < STATE_PARTIES; i++)
            party_table[i].name[0] = '\0';
    return 0;
}

// ---- towns and stores ----

static void write_towns()
{
    write_save_u16(town_count);
    for (int t = 0; t < town_count; t++) {
        const town_site_type *town = &town_list[t];
        const store_type *stores = town->stores;
        // A town without a store array is written with 0 stores, since the reader takes this
        // number as the count of store records that follow.
        int num = stores ? town->num_stores : 0;
        write_save_u16((uint16_t)town->x);
        write_save_u16((uint16_t)town->y);
        write_save_u16((uint16_t)town->baselevel);
        write_save_u16((uint16_t)town->flags);
        write_save_u16((uint16_t)num);
        write_save_u16((uint16_t)town->type);
        for (int s = 0; s < num; s++) {
            const store_type *st = &stores[s];
            // The count must equal the number of items written below: 0 without a stock array, and
            // never more than the capacity.
            int stock = st->stock ? st->stock_num : 0;
            if (stock > st->stock_size)
                stock = st->stock_size;
            write_save_s32(st->closed_until);
            write_save_s16(st->counters[0]);
            write_save_u16(st->owner);
            // The count takes one byte, so the stock must fit in 255 for it to agree with the
            // items that follow.
            write_save_byte((uint8_t)stock);
            write_save_s16(st->counters[1]);
            write_save_s16(st->counters[2]);
            write_save_s32(st->last_turnover);
            for (int k = 0; k < stock; k++)
                write_save_object(&st->stock[k]);
        }
    }
}

// Replaces the whole town list. Each town is read, given its stores and filled from the store
// records, and then its sector is marked in the world grid. On a refusal the new list stays,
// partly filled.
static int read_towns()
{
    uint16_t count;
    read_save_u16(&count);
    if (save_reader.at_end)
        return STATE_TRUNCATED;
    if (count > STATE_TOWNS) {
        server_log("Too many (%u) towns!\n", (unsigned)count);
        return STATE_BAD_TOWN;
    }
    free_town_list();
    if (count) {
        town_list = (town_site_type *)mem_allocate((int32_t)(count * sizeof(town_site_type)));
        std::memset(town_list, 0, count * sizeof(town_site_type));
    }
    // Set before the towns are read. The memory is zeroed, so after a refusal midway the towns not
    // reached hold zeros and not stray values.
    town_count = count;
    for (int t = 0; t < count; t++) {
        town_site_type *town = &town_list[t];
        uint16_t x, y, base, flags, num, kind;
        read_save_u16(&x);
        read_save_u16(&y);
        read_save_u16(&base);
        read_save_u16(&flags);
        read_save_u16(&num);
        read_save_u16(&kind);
        if (save_reader.at_end)
            return STATE_TRUNCATED;
        // Checked before use, because x and y index the world grid below. They are unsigned here,
        // so a coordinate of -1 arrives as 65535 and is refused as well.
        if (x >= MAX_WILD_X || y >= MAX_WILD_Y) {
            server_log("Town %d stands outside the world at (%u, %u)\n", t, (unsigned)x, (unsigned)y);
            return STATE_BAD_TOWN;
        }
        town->x = (int16_t)x;
        town->y = (int16_t)y;
        town->baselevel = (int16_t)base;
        town->flags = (int16_t)flags;
        town->type = (int16_t)kind;
        alloc_town_stores(t);
        store_type *stores = town->stores;
        for (int s = 0; s < num; s++) {
            // Stores beyond the store kinds known now are read and dropped.
            store_type spare = {};
            // The file's num says how many records must be consumed, num_stores how many can be
            // kept. With 8 in the file and 6 in the town, the last two are read into spare.
            store_type *st = (stores && s < town->num_stores) ? &stores[s] : &spare;
            uint8_t stock;
            read_save_s32(&st->closed_until);
            read_save_s16(&st->counters[0]);
            read_save_u16(&st->owner);
            read_save_byte(&stock);
            read_save_s16(&st->counters[1]);
            read_save_s16(&st->counters[2]);
            read_save_s32(&st->last_turnover);
            // Counts only the items kept, so it may end below the stock number in the file.
            st->stock_num = 0;
            for (int k = 0; k < stock; k++) {
                object_type o;
                read_save_object(&o);
                if (save_reader.at_end)
                    return STATE_TRUNCATED;
                // The item's bytes are already consumed, so skipping it keeps the reader in step,
                // and the next item takes its place without leaving a gap.
                if (!o.k_idx) {
                    server_log("Warning! Non-existing item detected(erased).\n");
                    continue;
                }
                // Items beyond the capacity are dropped. A spare store has no stock array, so this
                // test drops all of its items too.
                if (st->stock && st->stock_num < st->stock_size && st->stock_num < STORE_STOCK_MAX)
                    st->stock[st->stock_num++] = o;
            }
            if (save_reader.at_end)
                return STATE_TRUNCATED;
        }
        wild_grid[y][x].terrain = TERRAIN_TOWN;
        // The wilderness records hold a terrain but no level, so the sector's level has to be set
        // from the town here.
        wild_grid[y][x].level = base;
    }
    return 0;
}

// ---- wilderness ----

static void write_level_stack(const level_stack_type *d)
{
    // Stores the number of floors but not the floors themselves; their flags and sizes come with
    // the records of the stored levels.
    write_save_u16(d->unused);
    write_save_u16(d->kind);
    write_save_u16(d->base_level);
    write_save_u32(d->flags1);
    write_save_u32(d->flags2);
    write_save_byte(d->floor_count);
    for (int i = 0; i < 10; i++) {
        write_save_byte((uint8_t)d->text_a[i]);
        write_save_byte((uint8_t)d->text_b[i]);
    }
}

// Returns a new stack that belongs to the sector it is put in, with its floors zeroed. It does not
// report the end of the file: the caller stores the pointer first and tests afterwards, so a cut
// record is still owned by its sector.
static level_stack_type *read_level_stack()
{
    level_stack_type *d = (level_stack_type *)mem_allocate((int32_t)sizeof(level_stack_type));
    std::memset(d, 0, sizeof *d);
    read_save_u16(&d->unused);
    read_save_u16(&d->kind);
    read_save_u16(&d->base_level);
    read_save_u32(&d->flags1);
    read_save_u32(&d->flags2);
    read_save_byte(&d->floor_count);
    for (int i = 0; i < 10; i++) {
        uint8_t a, b;
        read_save_byte(&a);
        read_save_byte(&b);
        d->text_a[i] = (char)a;
        d->text_b[i] = (char)b;
    }
    // The names are shown as text: they end inside their fields.
    d->text_a[9] = d->text_b[9] = '\0';
    // With no floors the pointer stays null. The array is sized by floor_count and released by the
    // same product, so the count must not change while the array exists.
    if (d->floor_count) {
        int32_t bytes = (int32_t)(d->floor_count * sizeof(stack_floor_type));
        d->floors = (stack_floor_type *)mem_allocate(bytes);
        std::memset(d->floors, 0, (size_t)bytes);
    }
    return d;
}

// Takes the address of the sector's pointer so that it can clear it; an empty slot is left alone.
// The floors go first, since their pointer and count lie inside the stack.
static void release_level_stack(level_stack_type **slot)
{
    level_stack_type *d = *slot;
    if (!d)
        return;
    if (d->floors)
        mem_release(d->floors, (int32_t)(d->floor_count * sizeof(stack_floor_type)));
    mem_release(d, (int32_t)sizeof(level_stack_type));
    *slot = nullptr;
}

static void write_wilderness()
{
    write_save_u32(MAX_WILD_X);
    write_save_u32(MAX_WILD_Y);
    for (int wy = 0; wy < MAX_WILD_Y; wy++) {
        for (int wx = 0; wx < MAX_WILD_X; wx++) {
            const wild_sector_type *w = &wild_grid[wy][wx];
            // The two presence bits are rebuilt from the pointers, because the reader decides by
            // them whether a stack follows. A bit without a stack would make it read the next
            // sector's bytes as one, and everything after would be out of step.
            uint32_t flags = w->flags & ~(WILD_HAS_DUNGEON | WILD_HAS_TOWER);
            if (w->dungeon)
                flags |= WILD_HAS_DUNGEON;
            if (w->tower)
                flags |= WILD_HAS_TOWER;
            write_save_u32(0);
            write_save_s16(w->terrain);
            write_save_u32(flags);
            write_save_s32(w->owner_id);
            if (w->dungeon) {
                write_save_byte(w->down_x);
                write_save_byte(w->down_y);
                write_level_stack(w->dungeon);
            }
            if (w->tower) {
                write_save_byte(w->up_x);
                write_save_byte(w->up_y);
                write_level_stack(w->tower);
            }
        }
    }
}

static int read_wilderness()
{
    uint32_t dim;
    read_save_u32(&dim);
    read_save_u32(&dim);
    for (int wy = 0; wy < MAX_WILD_Y; wy++) {
        for (int wx = 0; wx < MAX_WILD_X; wx++) {
            wild_sector_type *w = &wild_grid[wy][wx];
            uint32_t zero;
            read_save_u32(&zero);
            read_save_s16(&w->terrain);
            read_save_u32(&w->flags);
            read_save_s32(&w->owner_id);
            // Both old stacks go before the flags are looked at. Otherwise a sector whose flag is
            // clear would keep its old stack, and one whose flag is set would leak it.
            release_level_stack(&w->dungeon);
            release_level_stack(&w->tower);
            if (w->flags & WILD_HAS_DUNGEON) {
                read_save_byte(&w->down_x);
                read_save_byte(&w->down_y);
                w->dungeon = read_level_stack();
            }
            if (w->flags & WILD_HAS_TOWER) {
                read_save_byte(&w->up_x);
                read_save_byte(&w->up_y);
                w->tower = read_level_stack();
            }
            // Tested after the stacks are attached, so a stack cut by the end of the file can
            // still be released through its sector.
            if (save_reader.at_end)
                return STATE_TRUNCATED;
        }
    }
    return 0;
}

// ---- stored levels ----

static void write_save_floor(const worldpos *wpos)
{
    // The level must be in memory, and below or above the surface it must have a floor record:
    // neither pointer is tested here. The callers look for the cave first and take floor numbers
    // from the stack's own count.
    level_cave cave = find_level_cave(wpos);
    write_save_s16(wpos->wx);
    write_save_s16(wpos->wy);
    write_save_s16(wpos->wz);
    write_save_u16(MAX_HGT);
    write_save_u16(MAX_WID);
    int players = level_player_count(wpos);
    // The field is unsigned, so a negative player count is written as 0 and not as a large number.
    write_save_u16((uint16_t)(players < 0 ? 0 : players));
    write_save_byte(level_down_y(wpos));
    write_save_byte(level_down_x(wpos));
    write_save_byte(level_up_y(wpos));
    write_save_byte(level_up_x(wpos));
    write_save_byte(level_arrive_y(wpos));
    write_save_byte(level_arrive_x(wpos));
    // The surface has no floor record. The reader makes the same test on wz to know whether these
    // six bytes follow.
    if (wpos->wz != 0) {
        const stack_floor_type *floor = find_stack_floor(wpos);
        write_save_u32(floor->flags);
        write_save_byte(floor->height);
        write_save_byte(floor->width);
    }
    // One pass over the grids (a timed save writes every level in memory
    // within one tick): the runs are written, and the grids with specials
    // noted in the order their records follow.
    static std::vector<uint16_t> with_specials;
    // The vector is static to keep its memory from one level to the next, so it still holds the
    // previous level's grids at this point.
    with_specials.clear();
    for (int y = 0; y < MAX_HGT; y++) {
        int x = 0;
        while (x < MAX_WID) {
            const grid_cell_type &c = cave[y][x];
            // A grid is packed as y * MAX_WID + x and split again below. If a row had 100 columns,
            // row 2 column 5 would be 205. MAX_HGT * MAX_WID may not exceed 65536, or the packed
            // number would not fit in 16 bits.
            if (c.specials)
                with_specials.push_back((uint16_t)(y * MAX_WID + x));
            // A run joins neighbours with equal feature and info and ends with the row at the
            // latest: features 1 1 1 2 2 with equal info give runs of 3 and 2. It starts at 1, so
            // it is never empty. Its length takes one byte, so a row may not be wider than 255.
            int run = 1;
            while (x + run < MAX_WID && cave[y][x + run].feature == c.feature &&
                   cave[y][x + run].info == c.info) {
                // Specials do not break a run, so grids inside it must be noted here: the outer
                // loop jumps over them.
                if (cave[y][x + run].specials)
                    with_specials.push_back((uint16_t)(y * MAX_WID + x + run));
                run++;
            }
            write_save_byte((uint8_t)run);
            write_save_byte(c.feature);
            write_save_u16(c.info);
            x += run;
        }
    }
    for (uint16_t at : with_specials) {
        int y = at / MAX_WID, x = at % MAX_WID;
        // The reader adds each record at the head of the grid's list, so
        // the list is written from its tail to keep its order.
        const grid_special_type *list[255];
        int n = 0;
        // The count is one byte, so at most 255 records of a grid are written, counted from the
        // head of its list.
        for (const grid_special_type *r = cave[y][x].specials; r && n < 255; r = r->next)
            list[n++] = r;
        write_save_byte((uint8_t)x);
        write_save_byte((uint8_t)y);
        write_save_byte((uint8_t)n);
        for (int i = n - 1; i >= 0; i--)
            save_grid_special(list[i]);
    }
    // Closes the list of specials. The reader looks for 255 three times before it checks the
    // coordinates.
    write_save_byte(0xFF);
    write_save_byte(0xFF);
    write_save_byte(0xFF);
}

static void write_save_floors()
{
    for (int wy = 0; wy < MAX_WILD_Y; wy++) {
        for (int wx = 0; wx < MAX_WILD_X; wx++) {
            worldpos wpos = {(int16_t)wx, (int16_t)wy, 0};
            save_guild_halls(&wpos);
            // A surface level is written only while players are on it; dungeon and tower floors
            // are written whenever they are in memory.
            if (find_level_cave(&wpos) && level_player_count(&wpos) > 0)
                write_save_floor(&wpos);
            const wild_sector_type *w = &wild_grid[wy][wx];
            if (w->dungeon)
                for (int n = 1; n <= w->dungeon->floor_count; n++) {
                    // Depth is negative in a dungeon and positive in a tower: floor 3 is wz -3
                    // here and wz 3 in the loop below.
                    worldpos f = {(int16_t)wx, (int16_t)wy, (int16_t)-n};
                    if (find_level_cave(&f))
                        write_save_floor(&f);
                }
            if (w->tower)
                for (int n = 1; n <= w->tower->floor_count; n++) {
                    worldpos f = {(int16_t)wx, (int16_t)wy, (int16_t)n};
                    if (find_level_cave(&f))
                        write_save_floor(&f);
                }
        }
    }
    write_save_s16(FLOOR_END);
    write_save_s16(FLOOR_END);
    write_save_s16(FLOOR_END);
}

// A stored level must name a level of the world as the wilderness section
// built it: a sector of the grid, and a floor its tower or dungeon has.
static bool floor_exists(const worldpos *wpos)
{
    // Comes first, so that the floor lookup is made only for a position inside the world.
    if (!worldpos_in_world(wpos))
        return false;
    if (wpos->wz == 0)
        return true;
    return find_stack_floor(wpos) != nullptr;
}

// 1 at the end mark, 0 for a level read, or minus a refusal code.
static int read_save_floor()
{
    worldpos wpos;
    read_save_s16(&wpos.wx);
    read_save_s16(&wpos.wy);
    read_save_s16(&wpos.wz);
    if (save_reader.at_end)
        return -STATE_TRUNCATED;
    // The end mark is tested before the position is checked, as it names no level and would be
    // refused.
    if (wpos.wx == FLOOR_END && wpos.wy == FLOOR_END && wpos.wz == FLOOR_END)
        return 1;
    uint16_t rows, cols, players;
    read_save_u16(&rows);
    read_save_u16(&cols);
    read_save_u16(&players);
    if (save_reader.at_end)
        return -STATE_TRUNCATED;
    // Tested before anything is allocated. A second record for the same level would be laid over
    // the first and add its specials to the same grids.
    if (!floor_exists(&wpos) || find_level_cave(&wpos)) {
        server_log("Stored level (%d, %d, %d) is not a level of this world, or stored twice\n",
                   wpos.wx, wpos.wy, wpos.wz);
        return -STATE_BAD_FLOOR;
    }
    // A level smaller than the present size is accepted; the grids outside the stored rows and
    // columns stay as the allocation left them.
    if (rows > MAX_HGT || cols > MAX_WID) {
        server_log("Stored level (%d, %d, %d) is %u by %u, larger than %d by %d\n", wpos.wx,
                   wpos.wy, wpos.wz, (unsigned)rows, (unsigned)cols, MAX_HGT, MAX_WID);
        return -STATE_BAD_FLOOR;
    }
    alloc_level_cave(&wpos);
    level_cave cave = find_level_cave(&wpos);
    if (!cave)
        return -STATE_BAD_FLOOR;
    adjust_level_players(&wpos, players, false);
    // The six bytes are the down, up and arrival places, each with y before x as they are written.
    // If the file ends among them, the next test below catches it.
    uint8_t b[6];
    for (uint8_t &v : b)
        read_save_byte(&v);
    set_level_down_y(&wpos, b[0]);
    set_level_down_x(&wpos, b[1]);
    set_level_up_y(&wpos, b[2]);
    set_level_up_x(&wpos, b[3]);
    set_level_arrive_y(&wpos, b[4]);
    set_level_arrive_x(&wpos, b[5]);
    if (wpos.wz != 0) {
        // Not null here, since floor_exists has already found this floor. The time of last use is
        // not in the file, so the level counts as used now.
        stack_floor_type *floor = find_stack_floor(&wpos);
        floor->last_used = (int32_t)std::time(nullptr);
        read_save_u32(&floor->flags);
        read_save_byte(&floor->height);
        read_save_byte(&floor->width);
    }
    for (int y = 0; y < rows; y++) {
        int x = 0;
        while (x < cols) {
            uint8_t count, feature;
            uint16_t info;
            read_save_byte(&count);
            read_save_byte(&feature);
            read_save_u16(&info);
            if (save_reader.at_end)
                return -STATE_TRUNCATED;
            // A run of nothing would never reach the end of the row.
            if (count == 0 || x + count > cols) {
                server_log("Stored level (%d, %d, %d) has a run of %u at row %d column %d\n",
                           wpos.wx, wpos.wy, wpos.wz, (unsigned)count, y, x);
                return -STATE_BAD_FLOOR;
            }
            // x advances with the run, so the outer loop needs no step of its own. With 66 columns
            // and x at 60, a run may be at most 6 long and then ends the row exactly.
            for (int i = 0; i < count; i++, x++) {
                set_grid_feature(cave, y, x, feature);
                // Set after the feature, so that the stored info is what remains in the grid.
                cave[y][x].info = info;
            }
        }
    }
    for (;;) {
        uint8_t x, y, n;
        read_save_byte(&x);
        read_save_byte(&y);
        read_save_byte(&n);
        if (save_reader.at_end)
            return -STATE_TRUNCATED;
        if (x == 0xFF && y == 0xFF && n == 0xFF)
            break;
        // The grid is used as an index into the cave below. This follows the test for the end
        // mark, whose 255s would be refused here on a smaller level.
        if (x >= MAX_WID || y >= MAX_HGT) {
            server_log("Stored level (%d, %d, %d) has specials outside it at (%u, %u)\n", wpos.wx,
                       wpos.wy, wpos.wz, (unsigned)x, (unsigned)y);
            return -STATE_BAD_GRID_SPECIAL;
        }
        for (int i = 0; i < n; i++) {
            uint8_t kind;
            read_save_byte(&kind);
            if (save_reader.at_end)
                return -STATE_TRUNCATED;
            // The kind is checked against the known kinds first, and only then are its data read.
            if (kind >= GRID_SPECIAL_KINDS || !load_grid_special(&cave[y][x], kind)) {
                server_log("Stored level (%d, %d, %d) has a bad grid special of kind %u\n",
                           wpos.wx, wpos.wy, wpos.wz, (unsigned)kind);
                // A failed load can mean bad data or a file that ended inside the record; at_end
                // tells which to report.
                return save_reader.at_end ? -STATE_TRUNCATED : -STATE_BAD_GRID_SPECIAL;
            }
        }
    }
    return 0;
}

static int read_floors()
{
    // Each record takes bytes, so the file's end bounds this loop; the count
    // of levels that can be in memory bounds it as well.
    const int most = MAX_WILD_X * MAX_WILD_Y * 512 + 1;
    for (int i = 0; i < most; i++) {
        int r = read_save_floor();
        if (r == 1)
            return 0;
        // read_save_floor returns its refusals negated, since 1 is its end mark. A code of 5
        // arrives as -5 and leaves here as 5 again.
        if (r < 0)
            return -r;
    }
    server_log("Too many stored levels\n");
    return STATE_BAD_FLOOR;
}

// ---- monsters ----

static void write_blows(const monster_blow_type *blow)
{
    // All blows are stored, unused ones too, so no count is written. A change of MONSTER_BLOWS
    // changes the length of the race lore and monster records.
    for (int b = 0; b < MONSTER_BLOWS; b++) {
        write_save_byte(blow[b].method);
        write_save_byte(blow[b].effect);
        write_save_byte(blow[b].d_dice);
        write_save_byte(blow[b].d_side);
    }
}

static void read_blows(monster_blow_type *blow)
{
    for (int b = 0; b < MONSTER_BLOWS; b++) {
        read_save_byte(&blow[b].method);
        read_save_byte(&blow[b].effect);
        read_save_byte(&blow[b].d_dice);
        read_save_byte(&blow[b].d_side);
    }
}

// A player-built monster's own race record.
static void write_own_race(const monster_race_type *r)
{
    // A null race is written as an all-zero record, so the number of bytes is the same either way.
    static const monster_race_type none = {};
    if (!r)
        r = &none;
    write_save_u16(r->name);
    write_save_u16(r->text);
    write_save_byte((uint8_t)r->hdice);
    write_save_byte((uint8_t)r->hside);
    write_save_s16(r->ac);
    write_save_s16(r->sleep);
    write_save_byte(r->vision);
    write_save_byte(r->speed);
    write_save_s32(r->mexp);
    write_save_u16(r->extra);
    write_save_byte(r->freq_innate);
    write_save_byte(r->freq_spell);
    write_save_u32(r->flags1);
    write_save_u32(r->flags2);
    write_save_u32(r->flags3);
    write_save_u32(r->flags4);
    write_save_u32(r->flags5);
    write_save_u32(r->flags6);
    // Two filler bytes, which read_own_race reads and discards.
    write_save_u16(0);
    write_save_byte((uint8_t)r->level);
    write_save_byte(r->rarity);
    write_save_byte(r->d_attr);
    write_save_byte(r->d_char);
    write_save_byte(r->max_num);
    write_blows(r->blow);
}

static void read_own_race(monster_race_type *r)
{
    uint8_t u8v;
    uint16_t u16v;
    read_save_u16(&r->name);
    read_save_u16(&r->text);
    read_save_byte(&u8v);
    r->hdice = u8v;
    read_save_byte(&u8v);
    r->hside = u8v;
    read_save_s16(&r->ac);
    read_save_s16(&r->sleep);
    read_save_byte(&r->vision);
    read_save_byte(&r->speed);
    read_save_s32(&r->mexp);
    read_save_u16(&r->extra);
    read_save_byte(&r->freq_innate);
    read_save_byte(&r->freq_spell);
    read_save_u32(&r->flags1);
    read_save_u32(&r->flags2);
    read_save_u32(&r->flags3);
    read_save_u32(&r->flags4);
    read_save_u32(&r->flags5);
    read_save_u32(&r->flags6);
    read_save_u16(&u16v);
    read_save_byte(&u8v);
    r->level = u8v;
    read_save_byte(&r->rarity);
    read_save_byte(&r->d_attr);
    read_save_byte(&r->d_char);
    read_save_byte(&r->max_num);
    read_blows(r->blow);
}

static void write_monster(const monster_type *m)
{
    write_save_byte(m->pet);
    // The flag tells the reader that a race record follows. It is 1 only when the record exists,
    // by the same test that writes it further down; if the two differed, all later monsters would
    // be read out of step.
    write_save_byte(m->own_race && m->race_record ? 1 : 0);
    write_save_s32(m->owner);
    write_save_u16((uint16_t)m->r_idx);
    write_save_byte(m->my);
    write_save_byte(m->mx);
    write_save_s16(m->wpos.wx);
    write_save_s16(m->wpos.wy);
    write_save_s16(m->wpos.wz);
    write_save_s16(m->ac);
    write_save_byte(m->base_speed);
    write_save_s32(m->exp);
    write_save_s16(m->level);
    write_blows(m->blow);
    write_save_s32(m->hp);
    write_save_s32(m->max_hp);
    write_save_s16(m->sleep);
    // Energy is stored in one byte, so it is clamped and not cut: 300 becomes 255 and -5 becomes
    // 0.
    write_save_byte((uint8_t)(m->energy < 0 ? 0 : (m->energy > 255 ? 255 : m->energy)));
    write_save_s16(m->stun);
    write_save_byte(m->confusion);
    write_save_byte(m->fear);
    write_save_byte(m->speed);
    write_save_u16(m->first_object);
    write_save_u16(m->clone);
    write_save_u16(m->pet_mode);
    if (m->own_race && m->race_record)
        write_own_race(m->race_record);
    write_save_u16(m->ego);
    write_save_u32(m->reserved_value);
}

// One monster record; false when the file ended inside it. An own race
// record is allocated for a player-built monster and owned by it.
static bool read_save_monster(monster_type *m)
{
    // Fields absent from older files start as 0, and race_record starts as null, so the record can
    // be released however early the file ends.
    std::memset(m, 0, sizeof *m);
    int16_t s16v;
    uint8_t u8v;
    // Files before 4.2.7 start the record at own_race; their monsters keep pet at 0.
    if (!version_before(4, 2, 7))
        read_save_byte(&m->pet);
    read_save_byte(&m->own_race);
    read_save_s32(&m->owner);
    // Written as unsigned and read as signed, so a stored index above 32767 turns negative.
    // read_monsters refuses those.
    read_save_s16(&m->r_idx);
    read_save_byte(&m->my);
    read_save_byte(&m->mx);
    read_save_s16(&m->wpos.wx);
    read_save_s16(&m->wpos.wy);
    read_save_s16(&m->wpos.wz);
    read_save_s16(&m->ac);
    read_save_byte(&m->base_speed);
    read_save_s32(&m->exp);
    read_save_s16(&m->level);
    read_blows(m->blow);
    read_save_s32(&m->hp);
    read_save_s32(&m->max_hp);
    read_save_s16(&m->sleep);
    read_save_byte(&u8v);
    m->energy = u8v;
    read_save_s16(&s16v);
    // Stun takes 16 bits in the file but 8 in memory, so it is clamped: 300 becomes 255.
    m->stun = (uint8_t)(s16v < 0 ? 0 : (s16v > 255 ? 255 : s16v));
    read_save_byte(&m->confusion);
    read_save_byte(&m->fear);
    read_save_byte(&m->speed);
    read_save_u16(&m->first_object);
    read_save_u16(&m->clone);
    read_save_u16(&m->pet_mode);
    if (m->own_race) {
        m->race_record = (monster_race_type *)mem_allocate((int32_t)sizeof(monster_race_type));
        std::memset(m->race_record, 0, sizeof(monster_race_type));
        read_own_race(m->race_record);
    }
    read_save_u16(&m->ego);
    read_save_u32(&m->reserved_value);
    // On false the caller must still release the record, as its own race may already be allocated.
    return !save_reader.at_end;
}

// For records that do not reach monster_list; once a monster is copied there, the list's copy owns
// the race record. The pointer is cleared, so a second call does nothing.
static void release_monster_record(monster_type *m)
{
    if (m->race_record)
        mem_release(m->race_record, (int32_t)sizeof(monster_race_type));
    m->race_record = nullptr;
}

static void write_monsters()
{
    // m_max is taken after this call, so the count and the loop both see the list as it leaves it.
    compress_monster_list(0, 0);
    uint32_t count = m_max < 0 ? 0 : (uint32_t)m_max;
    if (count > STATE_MONSTERS)
        count = STATE_MONSTERS;
    write_save_u32(count);
    for (uint32_t i = 0; i < count; i++)
        write_monster(&monster_list[i]);
}

static int read_monsters()
{
    uint32_t count;
    read_save_u32(&count);
    if (save_reader.at_end)
        return STATE_TRUNCATED;
    if (count > STATE_MONSTERS) {
        server_log("Too many (%u) monsters!\n", (unsigned)count);
        return STATE_TOO_MANY_MONSTERS;
    }
    for (uint32_t i = 0; i < count; i++) {
        monster_type m;
        if (!read_save_monster(&m)) {
            release_monster_record(&m);
            return STATE_TRUNCATED;
        }
        // A dead slot is no monster: it takes no slot of its own.
        if (!m.r_idx) {
            release_monster_record(&m);
            continue;
        }
        // The race table never holds more rows than this: such a race index
        // is damage, and every use of the monster would read past the table.
        if (m.r_idx < 0 || m.r_idx >= MAX_R_IDX) {
            server_log("Monster %u is of race %d, outside the race table\n", (unsigned)i,
                       (int)m.r_idx);
            release_monster_record(&m);
            return STATE_BAD_MONSTER;
        }
        int16_t slot = alloc_monster_slot();
        // A slot of 0 means that the list is full, so 0 is not given to a monster.
        if (!slot) {
            release_monster_record(&m);
            server_log("Too many (%u) monsters!\n", (unsigned)count);
            return STATE_TOO_MANY_MONSTERS;
        }
        // The copy takes over the race record, so m must not be released after this. The slot need
        // not match the record's number in the file, since dead records take none.
        monster_list[slot] = m;
    }
    return 0;
}

// ---- objects ----

static void write_objects()
{
    // As with monsters, o_max is read only after this call has changed the list.
    compact_object_list(0, false);
    uint32_t count = o_max < 0 ? 0 : (uint32_t)o_max;
    if (count > STATE_OBJECTS)
        count = STATE_OBJECTS;
    write_save_u16((uint16_t)count);
    for (uint32_t i = 0; i < count; i++)
        write_save_object(&o_list[i]);
}

static int read_objects()
{
    uint16_t count;
    read_save_u16(&count);
    if (save_reader.at_end)
        return STATE_TRUNCATED;
    if (count > STATE_OBJECTS) {
        server_log("Too many (%u) objects!\n", (unsigned)count);
        return STATE_TOO_MANY_OBJECTS;
    }
    for (int i = 0; i < count; i++) {
        // Unlike monsters, objects keep the index they had in the file, empty ones included, so an
        // index into o_list that was saved elsewhere still finds the same object.
        read_save_object(&o_list[i]);
        if (save_reader.at_end)
            return STATE_TRUNCATED;
    }
    // Set only after every object has been read; a refused section leaves the old value.
    o_max = count;
    return 0;
}

// ---- houses ----

static void write_save_house(const house_type *h)
{
    static const house_owner_type nobody = {};
    // A house without an owner record is written with zeros in those fields, as the reader expects
    // them for every house.
    const house_owner_type *own = h->owner_record ? h->owner_record : &nobody;
    write_save_byte(h->x);
    write_save_byte(h->y);
    write_save_byte(h->dx);
    write_save_byte(h->dy);
    write_save_u32(own->owner);
    write_save_u32(own->creator);
    write_save_byte(own->owner_type);
    write_save_byte(own->access_flags);
    write_save_u16(own->min_level);
    write_save_u32(own->price);
    write_save_u16(h->flags);
    write_save_s16(h->wpos.wx);
    write_save_s16(h->wpos.wy);
    write_save_s16(h->wpos.wz);
    // The flags are written before the shape, because the reader needs HF_RECT to know whether two
    // bytes or an outline follow.
    if (h->flags & HF_RECT) {
        write_save_byte(h->coords.rect.width);
        write_save_byte(h->coords.rect.height);
    } else {
        const int8_t *p = h->coords.poly;
        // The outline ends at the pair (0, 0), which is written too: (3, 0), (0, 4), (0, 0) takes
        // six bytes. The ending pair counts toward HOUSE_OUTLINE_PAIRS.
        for (int i = 0; p && i < HOUSE_OUTLINE_PAIRS; i++) {
            write_save_byte((uint8_t)p[2 * i]);
            write_save_byte((uint8_t)p[2 * i + 1]);
            if (!p[2 * i] && !p[2 * i + 1])
                break;
        }
        // Without an outline the ending pair is written alone, so that the reader still finds an
        // end.
        if (!p) {
            write_save_byte(0);
            write_save_byte(0);
        }
    }
    int stock = h->stock ? h->stock_num : 0;
    if (stock > h->stock_size)
        stock = h->stock_size;
    // Both the items held and the capacity are stored, so a house keeps its free room after a
    // load.
    write_save_u16((uint16_t)stock);
    write_save_u16((uint16_t)h->stock_size);
    for (int i = 0; i < stock; i++)
        write_save_object(&h->stock[i]);
}

// Releases whatever the house has so far, so it also serves for one read only in part. The flags
// decide whether coords holds an outline, and stock_size gives the length of the stock, so both
// must be set before those are allocated. Clearing the record last makes a second call harmless.
static void release_house(house_type *h)
{
    if (h->owner_record)
        mem_release(h->owner_record, (int32_t)sizeof(house_owner_type));
    if (!(h->flags & HF_RECT) && h->coords.poly)
        mem_release(h->coords.poly, 2 * HOUSE_OUTLINE_PAIRS);
    if (h->stock)
        mem_release(h->stock, (int32_t)(h->stock_size * sizeof(object_type)));
    std::memset(h, 0, sizeof *h);
}

// Doors hung by hang_house_door point at the owner records freed here, so those pointers may not
// be followed afterwards.
void forget_houses()
{
    for (int i = 0; i < num_houses; i++)
        release_house(&houses[i]);
    num_houses = 0;
}

// 0, or a refusal code; what was read so far is released on a refusal.
static int read_save_house(house_type *h)
{
    // Clears the slot without releasing it, so the slot must own nothing. From here on
    // release_house works at any point, as pointers not yet set are null.
    std::memset(h, 0, sizeof *h);
    read_save_byte(&h->x);
    read_save_byte(&h->y);
    read_save_byte(&h->dx);
    read_save_byte(&h->dy);
    // Each house gets its own block, even when nobody owns it. The door keeps a pointer to it,
    // which would stay good if the house table itself moved.
    h->owner_record = (house_owner_type *)mem_allocate((int32_t)sizeof(house_owner_type));
    std::memset(h->owner_record, 0, sizeof(house_owner_type));
    house_owner_type *own = h->owner_record;
    read_save_u32(&own->owner);
    read_save_u32(&own->creator);
    read_save_byte(&own->owner_type);
    read_save_byte(&own->access_flags);
    read_save_u16(&own->min_level);
    read_save_u32(&own->price);
    read_save_u16(&h->flags);
    read_save_s16(&h->wpos.wx);
    read_save_s16(&h->wpos.wy);
    read_save_s16(&h->wpos.wz);
    if (h->flags & HF_RECT) {
        read_save_byte(&h->coords.rect.width);
        read_save_byte(&h->coords.rect.height);
    } else {
        int8_t *p = (int8_t *)mem_allocate(2 * HOUSE_OUTLINE_PAIRS);
        std::memset(p, 0, 2 * HOUSE_OUTLINE_PAIRS);
        h->coords.poly = p;
        bool ended = false;
        for (int i = 0; i < HOUSE_OUTLINE_PAIRS && !save_reader.at_end; i++) {
            uint8_t dx, dy;
            read_save_byte(&dx);
            read_save_byte(&dy);
            p[2 * i] = (int8_t)dx;
            // The offsets are signed and travel as plain bytes: a stored 253 is an offset of -3.
            p[2 * i + 1] = (int8_t)dy;
            if (!dx && !dy) {
                ended = true;
                break;
            }
        }
        // Tested before the missing end pair, so an outline cut by the end of the file is reported
        // as a short file and not as a bad house.
        if (save_reader.at_end) {
            release_house(h);
            return STATE_TRUNCATED;
        }
        if (!ended) {
            server_log("House outline longer than %d pairs\n", HOUSE_OUTLINE_PAIRS);
            release_house(h);
            return STATE_BAD_HOUSE;
        }
    }
    uint16_t stock, size;
    read_save_u16(&stock);
    read_save_u16(&size);
    if (save_reader.at_end) {
        release_house(h);
        return STATE_TRUNCATED;
    }
    // Checked before the allocation, so the file cannot ask for more than STORE_STOCK_MAX places.
    // Five items in a capacity of three are refused.
    if (size > STORE_STOCK_MAX || stock > size) {
        server_log("House stock of %u in a capacity of %u (at most %d)\n", (unsigned)stock,
                   (unsigned)size, STORE_STOCK_MAX);
        release_house(h);
        return STATE_BAD_HOUSE;
    }
    // Set before the stock is allocated, since release_house works out the block's size from it. A
    // capacity of 0 leaves the stock pointer null.
    h->stock_size = (int16_t)size;
    if (size) {
        h->stock = (object_type *)mem_allocate((int32_t)(size * sizeof(object_type)));
        std::memset(h->stock, 0, size * sizeof(object_type));
    }
    for (int i = 0; i < stock; i++) {
        object_type o;
        read_save_object(&o);
        if (save_reader.at_end) {
            release_house(h);
            return STATE_TRUNCATED;
        }
        if (!o.k_idx) {
            server_log("Warning! Non-existing item detected(erased).\n");
            continue;
        }
        // Needs no bounds test: at most stock items are added, and stock was found to be no larger
        // than the capacity. Erased items leave no gap.
        h->stock[h->stock_num++] = o;
    }
    return 0;
}

static void write_houses()
{
    // Deleted houses are left out. The count goes first, so both loops must pass over exactly the
    // same houses.
    uint32_t count = 0;
    for (int i = 0; i < num_houses; i++)
        if (!(houses[i].flags & HF_DELETED))
            count++;
    write_save_u32(count);
    for (int i = 0; i < num_houses; i++)
        if (!(houses[i].flags & HF_DELETED))
            write_save_house(&houses[i]);
}

// The door's grid record carries the house's owner record.
static void hang_house_door(house_type *h)
{
    // When the house's level is not in memory there is no grid to hang the door on, and the house
    // is kept without one.
    level_cave cave = find_level_cave(&h->wpos);
    if (!cave)
        return;
    int y = h->dy, x = h->dx;
    // The door of a generated house is given as a place on the level, that of other houses as an
    // offset from the house. With x 10, y 20, dx 3, dy 0 the door is at column 13, row 20; on a
    // generated house it is at column 3, row 0.
    if (!(h->flags & HF_GENERATED)) {
        y += h->y;
        x += h->x;
    }
    if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return;
    grid_special_type *door = ensure_grid_special(&cave[y][x], SPECIAL_HOUSE_DOOR);
    // The pointer is shared and not copied: the house still owns the record and releases it.
    if (door)
        door->data.ptr = h->owner_record;
}

static int read_houses()
{
    uint32_t count;
    read_save_u32(&count);
    if (save_reader.at_end)
        return STATE_TRUNCATED;
    if (count > STATE_HOUSES) {
        server_log("Too many (%u) houses!\n", (unsigned)count);
        return STATE_TOO_MANY_HOUSES;
    }
    // The table is grown once before the loop, so the pointers taken into it below are not upset
    // by a later growth.
    if (!grow_house_table((int32_t)count))
        return STATE_TOO_MANY_HOUSES;
    for (uint32_t i = 0; i < count; i++) {
        house_type *h = &houses[num_houses];
        int r = read_save_house(h);
        if (r)
            return r;
        // Counted only after a complete read. A refused house has already released its parts, so
        // forget_houses does not meet it.
        num_houses++;
        hang_house_door(h);
    }
    // Runs after all records are read, when houses and num_houses no longer change in this load.
    for (int i = 0; i < num_houses; i++)
        if (!(houses[i].flags & HF_GENERATED))
            wild_add_uhouse(&houses[i]);
    return 0;
}

// ---- character ids, guilds, kill quests ----

static void write_player_ids()
{
    // The entries are counted in a first walk because the count precedes them. The table must not
    // change between the two walks.
    uint32_t count = 0;
    for (int b = 0; b < PLAYER_ID_BUCKETS; b++)
        for (const hash_entry *e = player_id_buckets[b]; e; e = e->next)
            count++;
    write_save_u32(count);
    for (int b = 0; b < PLAYER_ID_BUCKETS; b++) {
        for (const hash_entry *e = player_id_buckets[b]; e; e = e->next) {
            write_save_s32(e->id);
            write_save_u32(e->account);
            write_save_s32((int32_t)e->laston);
            write_save_byte(e->race);
            write_save_byte(e->pclass);
            write_save_byte(e->mode);
            write_save_byte(e->level);
            write_save_u16(e->party);
            write_save_byte(e->guild);
            write_save_u16((uint16_t)e->quest);
            // A missing name is written as an empty string; leaving it out would put the next
            // entry out of step.
            write_save_string(e->name ? e->name : "");
        }
    }
}

static int read_player_ids()
{
    uint32_t count;
    read_save_u32(&count);
    // Every entry takes bytes: the end of the file ends a damaged count.
    for (uint32_t i = 0; i < count; i++) {
        int32_t id, laston;
        uint32_t account;
        // mode starts at 0 for files before 4.2.2, which do not store it.
        uint8_t race, pclass, mode = 0, level, guild;
        uint16_t party = 0, quest;
        char name[80];
        read_save_s32(&id);
        read_save_u32(&account);
        read_save_s32(&laston);
        read_save_byte(&race);
        read_save_byte(&pclass);
        if (!version_before(4, 2, 2))
            read_save_byte(&mode);
        read_save_byte(&level);
        // Before 4.2.4 the party number took one byte. Reading two there would swallow the guild
        // byte and shift the rest of the entry.
        if (version_before(4, 2, 4)) {
            uint8_t p8;
            read_save_byte(&p8);
            party = p8;
        } else {
            read_save_u16(&party);
        }
        read_save_byte(&guild);
        read_save_u16(&quest);
        read_save_string(name, sizeof name);
        if (save_reader.at_end)
            return STATE_TRUNCATED;
        // An entry is added only when all its fields were read, so a record cut by the end of the
        // file does not enter the table.
        add_player_id_entry(name, id, account, race, pclass, mode, level, party, guild,
                            (int16_t)quest, (time_t)laston);
    }
    return 0;
}

static void write_guilds()
{
    // As with parties, all slots are written, because the position is the only record of a guild's
    // slot.
    write_save_u16(STATE_GUILDS);
    for (int i = 0; i < STATE_GUILDS; i++) {
        const guild_record_type *g = &guild_table[i];
        write_save_string(g->name);
        write_save_s32(g->master);
        write_save_s32(g->members);
        write_save_s32(g->spare1);
        write_save_u16(g->spare2);
    }
}

static int read_guilds()
{
    uint16_t count;
    read_save_u16(&count);
    if (save_reader.at_end)
        return STATE_TRUNCATED;
    // Past a damaged count the rest of the file is out of step: refused.
    if (count > STATE_GUILDS) {
        server_log("Too many guilds (%d)\n", (int)count);
        return STATE_TOO_MANY_GUILDS;
    }
    for (int i = 0; i < count; i++) {
        guild_record_type *g = &guild_table[i];
        read_save_string(g->name, sizeof g->name);
        read_save_s32(&g->master);
        read_save_s32(&g->members);
        read_save_s32(&g->spare1);
        read_save_u16(&g->spare2);
    }
    // One test is enough after a loop held to STATE_GUILDS rounds. When the file is short, the
    // last guilds read may not be whole.
    return save_reader.at_end ? STATE_TRUNCATED : 0;
}

static void write_kill_quests()
{
    // The table has a fixed number of slots and no count is stored, so changing KILL_QUEST_SLOTS
    // changes the file's layout.
    write_save_u16(next_kill_quest_id);
    for (const kill_quest_type &q : kill_quest_table) {
        write_save_u16(q.active);
        write_save_u16(q.quest_id);
        write_save_u16(q.race);
        write_save_u16(q.flags);
        write_save_s32(q.giver);
        write_save_s32(q.start_turn);
    }
}

static int read_kill_quests()
{
    read_save_u16(&next_kill_quest_id);
    for (kill_quest_type &q : kill_quest_table) {
        read_save_u16(&q.active);
        read_save_u16(&q.quest_id);
        read_save_u16(&q.race);
        read_save_u16(&q.flags);
        read_save_s32(&q.giver);
        read_save_s32(&q.start_turn);
    }
    if (save_reader.at_end)
        return STATE_TRUNCATED;
    // A quest for a race the race table no longer has can never be won.
    uint32_t rows = (uint32_t)race_rows();
    // With no race table loaded rows is 0 and the pass is skipped; otherwise every quest would
    // look out of range and be freed.
    for (int i = 0; rows && i < KILL_QUEST_SLOTS; i++) {
        kill_quest_type &q = kill_quest_table[i];
        // Races count from 0, so with 800 rows race 799 is kept and race 800 is freed. An empty
        // slot is left alone whatever its race says.
        if ((q.active || q.quest_id) && q.race >= rows) {
            server_log("Kill quest %d in slot %d hunts race %d, not in the race table: freed\n",
                       q.quest_id, i, q.race);
            q.active = 0;
            q.quest_id = 0;
            q.race = 0;
        }
    }
    return 0;
}

// ---- the whole file ----

// The file body after the header, through the save writer as it is set.
static void write_server_body()
{
    // The order of the calls below is the file's layout, and read_server_body follows it step by
    // step. The zero words and the time of saving are read there and discarded.
    write_save_u32(0);
    write_save_u32((uint32_t)std::time(nullptr));
    write_save_u16(file_revivals);
    write_save_u16(file_save_count);
    write_save_byte(panic_save_in_progress ? 1 : 0);
    write_save_u32(0);
    write_save_u32(0);
    write_race_lore();
    write_artifacts();
    write_parties();
    write_towns();
    write_wilderness();
    write_save_floors();
    write_monsters();
    write_objects();
    write_houses();
    write_player_ids();
    write_save_u32(flavour_seed);
    write_save_u32(world_seed);
    write_guilds();
    write_kill_quests();
    write_save_u32((uint32_t)next_account_id);
    write_save_u32((uint32_t)next_character_id);
    write_save_u32((uint32_t)turn);
}

bool write_server_state(FILE *stream)
{
    // Raised before writing, so the file carries its own number. A failed write does not take it
    // back.
    file_save_count++;
    start_save_writer(stream);
    write_server_body();
    if (std::ferror(stream))
        return false;
    // Bytes may still wait in the stream's buffer, and an error such as a full disk may show only
    // when they are flushed. The stream stays open for the caller.
    return std::fflush(stream) == 0;
}

// The whole state file into file, named for the save directory.
static void server_state_in_memory(save_file_type *file)
{
    char path[1024], old_path[1024];
    state_path(path, sizeof path, "server");
    state_path(old_path, sizeof old_path, "server.old");
    file->path = path;
    // The previous state stays as "server.old".
    file->keep_old = old_path;
    // Room for 1048576 bytes at the start saves repeated growth. It is no limit: a larger world
    // makes the buffer grow.
    file->bytes.reserve(1 << 20);
    file_save_count++;
    start_save_writer_in_memory(&file->bytes);
    write_server_body();
    // The writer is stopped before the caller moves the file, and its bytes with it, elsewhere.
    stop_save_writer_in_memory();
}

static int read_server_body()
{
    uint32_t u32v;
    uint8_t panic = 0;
    read_save_u32(&u32v);
    read_save_u32(&u32v);
    read_save_u16(&file_revivals);
    read_save_u16(&file_save_count);
    // Older files have no panic byte; they count as saved normally.
    if (!version_before(4, 2, 2))
        read_save_byte(&panic);
    read_save_u32(&u32v);
    read_save_u32(&u32v);
    if (save_reader.at_end)
        return STATE_TRUNCATED;
    if (panic)
        server_log("Last server shutdown was a panic save.\n");

    // Must list the readers in the order write_server_body writes the sections. Guilds and kill
    // quests are left out because the two seeds come before them.
    int (*const sections[])() = {read_race_lore, read_artifacts, read_parties,
                                 read_towns,     read_wilderness, read_floors,
                                 read_monsters,  read_objects,   read_houses,
                                 read_player_ids};
    for (auto section : sections) {
        int r = section();
        if (r)
            return r;
        // Catches the end of the file in sections that do not test for it after their last read,
        // such as a character id count that could not be read.
        if (save_reader.at_end)
            return STATE_TRUNCATED;
    }
    read_save_u32(&flavour_seed);
    read_save_u32(&world_seed);
    int r = read_guilds();
    if (!r)
        r = read_kill_quests();
    if (r)
        return r;
    // Read into locals first, so a file that ends here leaves the id counters and the turn
    // unchanged.
    uint32_t account_id, character_id, game_turn;
    read_save_u32(&account_id);
    read_save_u32(&character_id);
    read_save_u32(&game_turn);
    if (save_reader.at_end)
        return STATE_TRUNCATED;
    next_account_id = (int32_t)account_id;
    next_character_id = (int32_t)character_id;
    turn = (int32_t)game_turn;
    // Comes after the race lore section, which would otherwise overwrite the zero with the stored
    // max_num. The test keeps the index inside a shorter race table.
    if (race_rows() > GHOST_RACE)
        r_info[GHOST_RACE].max_num = 0;
    return 0;
}

// Gives the caller the file's version as soon as the header is read, so it can be reported even
// when the body is refused. With no readable header, version is left as it was. The stream is not
// closed here.
int read_server_file(FILE *stream, uint8_t version[3])
{
    if (!stream)
        return STATE_READ_STREAM;
    savefile_header_type header;
    header_short = false;
    if (!start_save_reader(stream, &header)) {
        header_short = true;
        return STATE_TRUNCATED;
    }
    save_read_header = header;
    // Must be set before the body is read, because version_before decides from it which fields the
    // file has.
    reading_version[0] = version[0] = header.major;
    reading_version[1] = version[1] = header.minor;
    reading_version[2] = version[2] = header.patch;
    int r = read_server_body();
    // A failing device can look like a file that ends early, so a stream error takes the place of
    // whatever code the body returned.
    if (std::ferror(stream))
        return STATE_READ_STREAM;
    return r;
}

// ---- saving and loading ----

// Without a save directory the world would land wherever the process
// happens to run.
static bool save_directory_known()
{
    if (lib_dir_save && lib_dir_save[0])
        return true;
    server_log("No save directory: the server state is not saved\n");
    return false;
}

// Waits for the outcome and returns it, while queue_server_state_save returns true as soon as the
// file is queued, before it is known whether the write succeeds.
bool save_server_state()
{
    if (!save_directory_known())
        return false;
    save_file_type file;
    server_state_in_memory(&file);
    return write_save_file_after_queue(std::move(file));
}

bool queue_server_state_save()
{
    if (!save_directory_known())
        return false;
    save_file_type file;
    // The world is copied into memory during this call, so changes made while the file waits in
    // the queue are not in it.
    server_state_in_memory(&file);
    queue_save_file(std::move(file));
    return true;
}

// Whether anything lies at path: a stat that fails for any reason but a
// missing file counts as present, so a saved world is never taken for none.
static bool state_path_present(const char *name)
{
    char path[1024];
    state_path(path, sizeof path, name);
    struct stat st;
    if (stat(path, &st) == 0)
        return true;
    // Only "no such file" counts as absent; a directory that may not be searched, for instance,
    // gives another error and so counts as present.
    return errno != ENOENT;
}

// Returns true both after a load and when no trace of a saved world exists, in which case a new
// one may be made. state_file_read is set only in the first case and tells them apart.
bool load_server_state()
{
    char path[1024];
    state_path(path, sizeof path, "server");
    FILE *stream = std::fopen(path, "rb");
    if (!stream) {
        // Copied at once, since later library calls may change errno.
        int err = errno;
        if (err != ENOENT) {
            server_log("Error (Cannot open savefile) reading a server savefile: %s (error %d)\n",
                       path, err);
            return false;
        }
        // A save was interrupted or "server" was lost: a new world here
        // would replace the one these files hold.
        static const char *const traces[] = {"server.new", "server.old"};
        for (const char *name : traces) {
            if (state_path_present(name)) {
                server_log("Server savefile does not exist, but '%s' does: refusing to make a "
                           "new world over it (move it to 'server' to load it, or away to start "
                           "afresh)\n",
                           name);
                return false;
            }
        }
        server_log("Server savefile does not exist\n");
        return true;
    }

    uint8_t version[3] = {0, 0, 0};
    int r = read_server_file(stream, version);
    std::fclose(stream);
    if (r != 0) {
        char what[64];
        // Without a header no version was read, and the message below then shows 0.0.0.
        if (header_short)
            std::snprintf(what, sizeof what, "Cannot read savefile");
        else
            std::snprintf(what, sizeof what, "Cannot parse savefile error %d", r);
        server_log("Error (%s) reading a %d.%d.%d server savefile.\n", what, version[0],
                   version[1], version[2]);
        return false;
    }
    // Only reports: older fields were already handled during the read. It is printed for any
    // version that differs from the present one.
    if (version[0] != SAVEFILE_VERSION_MAJOR || version[1] != SAVEFILE_VERSION_MINOR ||
        version[2] != SAVEFILE_VERSION_PATCH)
        std::printf("Converted a %d.%d.%d savefile.\n", version[0], version[1], version[2]);
    state_file_read = true;
    return true;
}
