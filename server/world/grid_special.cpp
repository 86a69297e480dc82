/*
 * Keeps the records hung on a grid as a linked list with at most one record of a kind, and reaches
 * what differs between kinds through a table of handlers indexed by the kind number. A new record
 * starts zeroed at the head of the list; its data is then either a small value held in place or a
 * pointer to a block. Storing writes the kind byte and lets the handler write the rest; loading
 * runs the matching reader in the same field order. A step onto a grid goes through the hit
 * handlers, where one refusal stops the move.
 */
#include "world/grid_special.h"

#include "cmd/house_door.h"
#include "core/format.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/speed_tables.h"
#include "data/save_chain.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "player/pending.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The pack slot holding a key with this code, -1 for none.
int find_key_in_pack(const player_type *p, uint16_t code)
{
    // The lowest matching slot wins. Slot 0 is a real place, so callers must test for a result
    // below 0 and not for zero.
    for (int i = 0; i < INVEN_PACK; i++) {
        const object_type *o = &p->inventory[i];
        if (o->k_idx && o->tval == TV_KEY && o->pval == code)
            return i;
    }
    return -1;
}

// The attribute has the compiler check the arguments from the third on against the format in the
// second.
void tell(int Ind, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void tell(int Ind, const char *fmt, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    format_args(buf, sizeof buf, fmt, ap);
    va_end(ap);
    msg_print(Ind, buf);
}

// These fill the table places of kinds with nothing to do, so that callers need no null test. A
// house door stores nothing because its data is a pointer to the house's owner record, which
// wild_add_uhouse hangs on it.
void load_nothing(grid_special_type *) {}
void save_nothing(const grid_special_type *) {}
void see_nothing(const grid_special_type *, char *, uint8_t *, int) {}
int hit_passes(grid_special_type *, int, int, int) { return 1; }

int hit_house_door(grid_special_type *record, int, int, int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return 0;
    // Null until wild_add_uhouse has hung the owner on the door; until then a player without admin
    // rights is refused.
    const house_owner_type *owner = (const house_owner_type *)record->data.ptr;
    if (p->admin_wiz || p->admin_dm) {
        char name[80];
        house_owner_name(owner, name, sizeof name);
        tell(Ind, "\xffgThis house is owned by %s.", name);
    } else if (!owner || !may_use_house_door(Ind, owner)) {
        return 0;
    }
    msg_print(Ind, "\xffGYou walk through the door.");
    return 1;
}

void load_key_door(grid_special_type *record)
{
    uint16_t code;
    read_save_u16(&code);
    set_key_door_code(record, code);
}

void save_key_door(const grid_special_type *record)
{
    write_save_u16(key_door_code(record));
}

void see_key_door(const grid_special_type *record, char *cp, uint8_t *ap, int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || *cp == 20)
        return;
    // The grid changes its look just for a player who carries the matching key; for others the
    // symbol and colour stay as they came in.
    if (find_key_in_pack(p, key_door_code(record)) >= 0) {
        *cp = '*';
        *ap = 8;
    }
}

int hit_key_door(grid_special_type *record, int y, int x, int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return 0;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return 0;
    // An opened door lets anybody through, before the options and the pack are looked at.
    if (cave[y][x].feature == FEAT_HOUSE_DOOR_OPEN)
        return 1;
    // Opening by walking into the door needs both the server's option and the player's own
    // setting.
    if (!world_options.door_bump_open || !p->easy_open)
        return 0;
    uint16_t code = key_door_code(record);
    int slot = find_key_in_pack(p, code);
    if (slot < 0)
        return 0;
    cave_set_feat(&p->wpos, y, x, FEAT_HOUSE_DOOR_OPEN);
    // The cost is two and a half times the level's speed figure. Multiplying first keeps the half:
    // 1001 gives 5005 / 2 = 2502, while 5 / 2 taken first would give 2002. The surface counts as
    // depth 0.
    int e = level_speed(p->wpos.wz ? worldpos_depth(&p->wpos) : 0);
    p->energy = (int16_t)(p->energy - e * 5 / 2);
    p->update |= PU_RECALC_VIEW | PU_RECALC_LIGHT;
    // Both numbers are equal here, since the slot was found by its pval matching the code.
    tell(Ind, "\xffgThe key fits in the lock. %d:%d", code, (int)p->inventory[slot].pval);
    return 1;
}

void load_two_bytes(grid_special_type *record)
{
    read_save_byte(&record->data.bytes[0]);
    read_save_byte(&record->data.bytes[1]);
}

void save_two_bytes(const grid_special_type *record)
{
    write_save_byte(record->data.bytes[0]);
    write_save_byte(record->data.bytes[1]);
}

void see_trap(const grid_special_type *, char *, uint8_t *, int Ind)
{
    std::printf("tsee %d\n", Ind);
}

void load_sign(grid_special_type *record)
{
    // Makes the zeroed block when the record has none, so that the two reads have a place to write
    // to.
    sign_block_type *s = sign_block(record);
    read_save_string(s->text, sizeof s->text);
    read_save_u16(&s->value);
}

void save_sign(const grid_special_type *record)
{
    // sign_block needs a record it may change, so a sign without a block is written as an empty
    // text and 0. That keeps the two fields load_sign reads.
    const sign_block_type *s = (const sign_block_type *)record->data.ptr;
    write_save_string(s ? s->text : "");
    write_save_u16(s ? s->value : 0);
}

int hit_sign(grid_special_type *record, int, int, int Ind)
{
    const sign_block_type *s = (const sign_block_type *)record->data.ptr;
    char text[SIGN_TEXT_LEN + 1] = "";
    if (s) {
        // The stored text may fill its 80 bytes without a closing zero, so the copy has one byte
        // more and is closed by hand.
        std::memcpy(text, s->text, SIGN_TEXT_LEN);
        text[SIGN_TEXT_LEN] = 0;
    }
    tell(Ind, "A sign here reads: %s", text);
    return 1;
}

// A fountain keeps its potion, its drinks left and whether the potion is
// known in bytes 0 to 2.
void load_fountain(grid_special_type *record)
{
    for (int i = 0; i < 3; i++)
        read_save_byte(&record->data.bytes[i]);
}

void save_fountain(const grid_special_type *record)
{
    for (int i = 0; i < 3; i++)
        write_save_byte(record->data.bytes[i]);
}

void see_fountain(const grid_special_type *, char *, uint8_t *, int Ind)
{
    std::printf("fountsee %d\n", Ind);
}

int hit_gate(grid_special_type *, int, int, int Ind)
{
    std::printf("bhit: %d\n", Ind);
    return 1;
}

void load_monster_trap(grid_special_type *record)
{
    // Bytes 0 and 1 travel as one 16-bit number with byte 0 as the low half: 0x1234 gives 0x34 and
    // 0x12. save_monster_trap joins them the same way.
    uint16_t first;
    read_save_u16(&first);
    record->data.bytes[0] = (uint8_t)(first & 0xFF);
    record->data.bytes[1] = (uint8_t)(first >> 8);
    read_save_byte(&record->data.bytes[2]);
    read_save_byte(&record->data.bytes[3]);
}

void save_monster_trap(const grid_special_type *record)
{
    write_save_u16((uint16_t)(record->data.bytes[0] | (record->data.bytes[1] << 8)));
    write_save_byte(record->data.bytes[2]);
    write_save_byte(record->data.bytes[3]);
}

void load_s32(grid_special_type *record)
{
    read_save_s32(&record->data.value);
}

void save_s32(const grid_special_type *record)
{
    write_save_s32(record->data.value);
}

} // namespace

sign_block_type *sign_block(grid_special_type *record)
{
    if (!record->data.ptr) {
        record->data.ptr = mem_allocate((int32_t)sizeof(sign_block_type));
        std::memset(record->data.ptr, 0, sizeof(sign_block_type));
    }
    return (sign_block_type *)record->data.ptr;
}

// The place in the table is the kind number, so the rows must keep the order of grid_special_kind.
// A new kind needs its row and a larger GRID_SPECIAL_KINDS together: a missing row would hold null
// pointers, which the callers do not test for.
const grid_special_handler_type grid_special_handlers[GRID_SPECIAL_KINDS] = {
    {load_nothing, save_nothing, see_nothing, hit_passes},            // none
    {load_nothing, save_nothing, see_nothing, hit_house_door},        // house door
    {load_key_door, save_key_door, see_key_door, hit_key_door},       // key door
    {load_two_bytes, save_two_bytes, see_trap, hit_passes},           // trap
    {load_sign, save_sign, see_nothing, hit_sign},                    // sign
    {load_fountain, save_fountain, see_fountain, hit_passes},         // fountain
    {load_two_bytes, save_two_bytes, see_nothing, hit_gate},          // gate
    {load_nothing, save_nothing, see_nothing, hit_passes},            // spare
    {load_monster_trap, save_monster_trap, see_nothing, hit_passes},  // monster trap
    {load_s32, save_s32, see_nothing, hit_passes},                    // store entrance
    {load_s32, save_s32, see_nothing, hit_passes},                    // secret door
};

grid_special_type *find_grid_special(grid_cell_type *cell, int kind)
{
    for (grid_special_type *r = cell->specials; r; r = r->next)
        if (r->kind == kind)
            return r;
    return nullptr;
}

const grid_special_type *find_grid_special(const grid_cell_type *cell, int kind)
{
    // The cast picks the other overload, which changes nothing; without it this function would
    // call itself without end.
    return find_grid_special(const_cast<grid_cell_type *>(cell), kind);
}

grid_special_type *add_grid_special(grid_cell_type *cell, int kind)
{
    if (kind < 0 || kind >= GRID_SPECIAL_KINDS || find_grid_special(cell, kind))
        return nullptr;
    grid_special_type *r = (grid_special_type *)mem_allocate((int32_t)sizeof *r);
    // The null data pointer is how sign_block and set_key_door_code know that they still have to
    // allocate.
    std::memset(r, 0, sizeof *r);
    r->kind = (uint8_t)kind;
    // New records go to the head, so grid_specials_allow_move meets the newest first.
    r->next = cell->specials;
    cell->specials = r;
    return r;
}

grid_special_type *ensure_grid_special(grid_cell_type *cell, int kind)
{
    // Looking first means a duplicate is returned, not refused; null is left for a kind outside
    // the table.
    grid_special_type *r = find_grid_special(cell, kind);
    return r ? r : add_grid_special(cell, kind);
}

void remove_grid_special(grid_cell_type *cell, grid_special_type *record)
{
    // Walks the links themselves, not the records, so that the first record is unlinked in the
    // same way as a later one.
    for (grid_special_type **p = &cell->specials; *p; p = &(*p)->next) {
        if (*p != record)
            continue;
        *p = record->next;
        // The key code and the sign text belong to their record alone; a
        // house door's owner record belongs to its house and stays.
        if (record->kind == SPECIAL_KEY_DOOR && record->data.ptr)
            mem_release(record->data.ptr, (int32_t)sizeof(uint16_t));
        else if (record->kind == SPECIAL_SIGN && record->data.ptr)
            mem_release(record->data.ptr, (int32_t)sizeof(sign_block_type));
        mem_release(record, (int32_t)sizeof *record);
        return;
    }
}

uint16_t key_door_code(const grid_special_type *record)
{
    return record->data.ptr ? *(const uint16_t *)record->data.ptr : 0;
}

// The block is allocated once and later codes overwrite it in place, so the record owns a single
// block to release.
void set_key_door_code(grid_special_type *record, uint16_t code)
{
    if (!record->data.ptr)
        record->data.ptr = mem_allocate((int32_t)sizeof(uint16_t));
    *(uint16_t *)record->data.ptr = code;
}

void save_grid_special(const grid_special_type *record)
{
    // load_grid_special takes the kind as an argument, so its caller must already have read this
    // byte.
    write_save_byte(record->kind);
    if (record->kind < GRID_SPECIAL_KINDS)
        grid_special_handlers[record->kind].save(record);
}

bool load_grid_special(grid_cell_type *cell, int kind)
{
    // The length of an unknown kind's data cannot be told, so what follows it could not be read in
    // step.
    if (kind < 0 || kind >= GRID_SPECIAL_KINDS) {
        server_log("Unknown grid special kind %d in a stored level\n", kind);
        return false;
    }
    // A record of this kind already on the grid is reused and takes the stored data.
    grid_special_type *r = ensure_grid_special(cell, kind);
    if (!r)
        return false;
    grid_special_handlers[kind].load(r);
    // The readers return nothing, so the end of the file is tested after them. The record stays on
    // the grid even when this fails.
    if (save_reader.at_end) {
        server_log("A stored level ended inside a grid special of kind %d\n", kind);
        return false;
    }
    return true;
}

bool grid_specials_allow_move(grid_cell_type *cell, int y, int x, int Ind)
{
    // The first refusal ends the walk: records after it do not act, but what earlier handlers did,
    // such as opening a key door, stands. A grid without records allows the move.
    for (grid_special_type *r = cell->specials; r; r = r->next) {
        if (r->kind >= GRID_SPECIAL_KINDS)
            continue;
        if (!grid_special_handlers[r->kind].hit(r, y, x, Ind)) {
            std::printf("csmove is false\n");
            return false;
        }
    }
    return true;
}
