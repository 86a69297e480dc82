// The object list (only what the world code uses of it so far).
#pragma once

#include "object/object_kind.h"

#include "world/worldpos.h"

#include <cstdint>

constexpr int MAX_O_IDX = 32768;


constexpr uint32_t TR4_SPECIAL_GENE = 1u << 10;

struct object_type {
    int32_t owner;      // character id of the owner, 0 for nobody
    int16_t k_idx;      // 0 marks a free slot
    uint8_t iy, ix;
    worldpos wpos;
    uint8_t name1;      // artifact index; 255 a random artifact
    uint16_t next_object;
    uint16_t held_by_monster;
    uint16_t note;          // inscription, an index into the shared strings; 0 none
    uint8_t floor_age;      // minutes on the floor
    uint8_t keep_on_floor;  // 1 spares it from the removal of old floor items
    uint8_t tval, sval;
    int32_t pval;
    uint8_t name3;
    int16_t timeout;    // fuel of a light source
};

constexpr uint8_t TV_KEY = 51;


extern object_type o_list[MAX_O_IDX];
extern int32_t o_max;

void purge_level_objects(const worldpos *wpos);
// Deletes one object: takes it off its pile and forgets it.
void delete_object_index(int o_idx, bool release);
void get_object_flags(const object_type *o_ptr, uint32_t *f1, uint32_t *f2, uint32_t *f3,
                      uint32_t *f4, uint32_t *f5, uint32_t *esp);
void release_artifact(int a_idx);
void describe_object(int Ind, char *buf, const object_type *o_ptr, int mode, int style);

// The number of entries of the live-object list.
extern int32_t live_object_count;

void tick_object_timeouts();
void compact_object_list(int count, int purge);
void init_object_flavours();
void reset_object_visuals();
void rehang_level_objects();
void wipe_level_objects(const worldpos *wpos);
// The object kind of that class and subclass, 0 when none.
int lookup_kind(int tval, int sval);
