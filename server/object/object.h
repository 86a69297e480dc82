// The object record and the object list: every object lying on a floor,
// carried by a monster or held in a player's monster trap lives in o_list and
// is named by its index there. Inventories, stores and houses hold copies.
#pragma once

#include "object/object_kind.h"
#include "object/tval.h"
#include "world/worldpos.h"

#include <cstdint>

constexpr int MAX_O_IDX = 32768;

// Bits of object_type.ident.
constexpr uint8_t IDENT_SENSED = 0x01;
constexpr uint8_t IDENT_PRICED = 0x02;   // a store has priced a purchase of it
constexpr uint8_t IDENT_EMPTY = 0x04;
constexpr uint8_t IDENT_KNOWN = 0x08;
constexpr uint8_t IDENT_MERGE = 0x10;    // carried over when stacks merge
constexpr uint8_t IDENT_STORE = 0x20;
constexpr uint8_t IDENT_CURSED = 0x40;
constexpr uint8_t IDENT_BROKEN = 0x80;

struct object_type {
    uint32_t owner_mode;    // mode bits of the owner, copied with the ownership
    int32_t owner;          // character id of the owner, 0 for nobody
    int16_t level;          // level requirement for using it
    int16_t k_idx;          // 0 marks a free slot or an empty record
    uint8_t iy, ix;
    worldpos wpos;
    uint8_t tval, sval;
    uint8_t tval2, sval2;
    int32_t bpval;
    int32_t pval;           // bonus, charges, or a rod's recharge countdown
    int32_t reserved1, reserved2, reserved3, reserved4;
    uint8_t discount;
    uint8_t number;
    int16_t weight;
    uint8_t name1;          // artifact index; 255 a random artifact
    uint8_t name2;
    uint8_t name2b;
    uint32_t name3;         // seed of a random artifact or an ego's random part
    uint8_t xtra1, xtra2;
    int16_t to_h, to_d, to_a, ac;
    uint8_t dd, ds;
    int32_t timeout;
    uint8_t ident;
    uint8_t floor_age;      // maintenance passes spent on a floor; not saved
    uint8_t keep_on_floor;  // spared by the floor age rule; not saved
    uint16_t note;          // inscription index, 0 for none
    uint16_t next_object;
    uint16_t held_by_monster;
};

extern object_type o_list[MAX_O_IDX];
extern int32_t o_max;
// Slots handed out since the last compaction; freed slots linger until the
// countdown drops them.
extern uint16_t live_object_list[MAX_O_IDX];
extern int32_t live_object_count;
extern int32_t object_slot_cursor;

// A free slot, or 0 when the list is full ("Too many objects!" is logged).
int16_t pop_object_slot();
void unlink_object(int o_idx);
void release_artifact(int a_idx);
void delete_object_index(int o_idx, bool release);
// Every player forgets having seen the object of that index.
void clear_object_seen_marks(int o_idx);
void delete_grid_objects(const worldpos *wpos, int y, int x, bool release);
void compact_object_list(int count, bool purge);
void wipe_level_objects(const worldpos *wpos);
void purge_level_objects(const worldpos *wpos);
void rehang_level_objects();
void tick_object_timeouts();

void wipe_object(object_type *o_ptr);
void clear_object(object_type *o_ptr);
void copy_object(object_type *dst, const object_type *src);
int32_t prepare_object(object_type *o_ptr, int k_idx);
// The kind's combat values into the object: to-hit, to-dam and armour
// bonuses, armour and damage dice.
void take_kind_combat_values(object_type *o_ptr, const object_kind_type *k);

// Whether (iy, ix) at wpos is a position a floor object may have; objects in
// monster traps and carried ones elsewhere fail it.
bool object_floor_position(const worldpos *wpos, int y, int x);
// Forgets the whole list (start-up and tests).
void reset_object_list();

// Lets go of the inscription strings that no object holds: the object list,
// every player record's pack and equipment, the stores' and houses' stock.
// An index kept elsewhere (a copy of an object in a local variable) would
// lose its text: call it only where no such copy is held. The number let go.
int release_unused_inscriptions();
// The inscription index of text, after letting go of the unused strings when
// the table is full; 0 when there is still no room. For a command's own
// entry point (see above).
int16_t intern_inscription(const char *text);

// Declared here for the callers of the object list; built with the names.
void get_object_flags(const object_type *o_ptr, uint32_t *f1, uint32_t *f2, uint32_t *f3,
                      uint32_t *f4, uint32_t *f5, uint32_t *esp);
