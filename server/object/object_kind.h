// Object kinds: one row of the object data file each (a class and subtype
// with base values, flags and the depths where it occurs), and the six object
// flag words with the names the data files give their bits. The same words
// describe kinds, artifacts and ego items.
#pragma once

#include "data/parse.h"
#include "object/object_flag_bits.h"

#include <cstdint>

constexpr int MAX_K_IDX = 1024;
constexpr int KIND_ALLOC_SLOTS = 4;
// Kinds of the object data file that the code tests by number (the index of
// their N: line).
constexpr int K_IDX_RECOILING_PELLET = 785;   // a monster trap never spends it

struct object_kind_type {
    uint32_t name_offset;  // into k_name; 0 marks an undefined row
    uint8_t tval, sval;
    int16_t pval;
    int16_t to_h, to_d, to_a, ac;
    uint8_t dd, ds;
    int16_t weight;
    int32_t cost;          // 0 or less makes new objects of the kind broken
    uint32_t flags1, flags2, flags3, flags4, flags5;
    uint8_t alloc_depth[KIND_ALLOC_SLOTS];
    uint8_t alloc_rarity[KIND_ALLOC_SLOTS]; // 0: no allocation entry
    uint8_t level;
    uint8_t extra;
    uint8_t default_colour, default_symbol;
    // The colour and symbol in use, each held twice; set by the flavours.
    uint8_t colour, symbol;
    uint8_t colour2, symbol2;
    uint8_t flavoured;
    uint8_t easy_known;
    uint32_t esp;
};

extern object_kind_type *k_info;
extern info_header_type *k_head;
extern char *k_name;
extern char *k_text;
// One past the last kind read; kinds 1 to max_k_idx - 1 are valid.
extern uint16_t max_k_idx;

// The names of the bits of each object flag word. object_flag_names2b are
// second names for bits of flags2, used by trap kits.
extern const flag_name_table object_flag_names1;
extern const flag_name_table object_flag_names2;
extern const flag_name_table object_flag_names2b;
extern const flag_name_table object_flag_names3;
extern const flag_name_table object_flag_names4;
extern const flag_name_table object_flag_names5;
extern const flag_name_table object_esp_names;

// The first kind from 1 to max_k_idx - 1 with that class and subtype, 0 when
// there is none.
int16_t find_kind_index(int tval, int sval);
