// The object list (only what the world code uses of it so far).
#pragma once

#include "world/worldpos.h"

#include <cstdint>

constexpr int MAX_O_IDX = 32768;
constexpr uint32_t TR4_SPECIAL_GENE = 1u << 10;

struct object_type {
    int32_t owner;      // character id of the owner, 0 for nobody
    int16_t k_idx;      // 0 marks a free slot
    uint8_t iy, ix;
    worldpos wpos;
    uint8_t tval, sval;
    uint8_t name1;      // artifact index; 255 a random artifact
    uint16_t next_object;
    uint16_t held_by_monster;
};

extern object_type o_list[MAX_O_IDX];
extern int32_t o_max;

// A free slot, or 0 when the list is full.
int16_t pop_object_slot();
void delete_object_index(int o_idx, bool release);
void copy_object(object_type *dst, const object_type *src);
void purge_level_objects(const worldpos *wpos);
void get_object_flags(const object_type *o_ptr, uint32_t *f1, uint32_t *f2, uint32_t *f3,
                      uint32_t *f4, uint32_t *f5, uint32_t *esp);
void release_artifact(int a_idx);
void describe_object(int Ind, char *buf, const object_type *o_ptr, int mode, int style);
