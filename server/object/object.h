// The object list (only what the world code uses of it so far).
#pragma once

#include "world/worldpos.h"

#include <cstdint>

constexpr int MAX_O_IDX = 32768;
// Object kinds of the kind table.
constexpr int MAX_K_IDX = 1024;
constexpr uint32_t TR4_SPECIAL_GENE = 1u << 10;

struct object_type {
    int32_t owner;      // character id of the owner, 0 for nobody
    int16_t k_idx;      // 0 marks a free slot
    uint8_t iy, ix;
    worldpos wpos;
    uint8_t name1;      // artifact index; 255 a random artifact
    uint16_t next_object;
    uint16_t held_by_monster;
    uint8_t tval, sval;
    int32_t pval;
    uint8_t name3;
    int16_t timeout;    // fuel of a light source
};

constexpr uint8_t TV_KEY = 51;

// What the display reads of an object kind.
struct object_kind_type {
    uint8_t d_attr;
    char d_char;
    uint32_t flags1;    // only ATTR_MULTI is read here
};
constexpr uint32_t TR_ATTR_MULTI = 0x1;
extern object_kind_type k_info[1024];

extern object_type o_list[MAX_O_IDX];
extern int32_t o_max;

void purge_level_objects(const worldpos *wpos);
// Deletes one object: takes it off its pile and forgets it.
void delete_object_index(int o_idx, bool release);
void get_object_flags(const object_type *o_ptr, uint32_t *f1, uint32_t *f2, uint32_t *f3,
                      uint32_t *f4, uint32_t *f5, uint32_t *esp);
void release_artifact(int a_idx);
void describe_object(int Ind, char *buf, const object_type *o_ptr, int mode, int style);
