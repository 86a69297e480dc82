// Ego items: named enchantments of ranges of object kinds, each with up to
// five flag groups that come with a chance.
#pragma once

#include "data/parse.h"

#include <cstdint>

constexpr int MAX_E_IDX = 256;
constexpr int EGO_KIND_RANGES = 6;
constexpr int EGO_GROUPS = 5;
// The ego that makes its wearer hostile to everybody ("of Mad Wrath").
constexpr int EGO_HOSTILE_TO_ALL = 187;
// Egos whose rods identify more surely (of Cleaving) or recharge sooner
// after identifying (of Venom, of the Hedge Wizard).
constexpr int EGO_CLEAVING = 179;
constexpr int EGO_VENOM = 134;
constexpr int EGO_HEDGE_WIZARD = 135;

struct ego_item_type {
    uint32_t name_offset;  // into e_name; 0 marks an undefined row
    uint8_t before;        // the name stands before the kind's name
    uint8_t kind_tval[EGO_KIND_RANGES]; // 255 marks an empty range
    uint8_t kind_min_sval[EGO_KIND_RANGES];
    uint8_t kind_max_sval[EGO_KIND_RANGES];
    uint8_t rating;
    uint8_t level;
    uint8_t rarity;
    uint8_t rarity_max;    // 255: never chosen at random
    int8_t max_to_h, max_to_d, max_to_a, max_pval;
    int32_t cost;          // 0 marks a bad ego
    uint8_t group_chance[EGO_GROUPS];
    uint32_t group_flags1[EGO_GROUPS];
    uint32_t group_flags2[EGO_GROUPS];
    uint32_t group_flags3[EGO_GROUPS];
    uint32_t group_flags4[EGO_GROUPS];
    uint32_t group_flags5[EGO_GROUPS];
    uint32_t group_esp[EGO_GROUPS];
    uint32_t group_powers[EGO_GROUPS];
};

extern ego_item_type *e_info;
extern info_header_type *e_head;
extern char *e_name;
extern char *e_text;
// One past the last ego row read.
extern uint16_t max_e_idx;

// The names of the power-group bits of group_powers.
extern const flag_name_table ego_power_names;
