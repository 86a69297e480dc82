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
// Egos that the making of objects treats apart.
constexpr int EGO_ADEPT = 2;           // mage staffs
constexpr int EGO_ARCHMAGE = 3;
constexpr int EGO_WARDING_FIRST = 5;   // the four wardings against one element, 5 to 8
constexpr int EGO_WARDING_LAST = 8;
constexpr int EGO_WAYFARERS = 10;      // wards against all four: never paired with one
constexpr int EGO_TRUE_AIM = 105;      // launchers: to_h at least 18
constexpr int EGO_GREAT_FORCE = 106;   // launchers: to_d at least 18
constexpr int EGO_NIGHT_WATCH = 139;   // the archer's first lantern
constexpr int EGO_MASTER_BREWER = 188; // the gift character's ale
constexpr int EGO_UNRAVELLING = 150;  // devices: recharging gives twice the charges
constexpr int EGO_BLASTED_WEAPON = 126; // what the curse scrolls leave of gear
constexpr int EGO_BLASTED_ARMOUR = 127;
// The spell-casters' egos, which never forbid magic.
constexpr int EGO_SPELLCASTER_COUNT = 6;
constexpr uint8_t EGO_SPELLCASTER[EGO_SPELLCASTER_COUNT] = {27, 135, 163, 169, 185, 186};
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

// The power-group bits of group_powers, in the order of ego_power_names.
constexpr uint32_t EP_SUSTAIN = 1u << 0;
constexpr uint32_t EP_OLD_RESIST = 1u << 1;
constexpr uint32_t EP_ABILITY = 1u << 2;
constexpr uint32_t EP_R_ELEM = 1u << 3;
constexpr uint32_t EP_R_LOW = 1u << 4;
constexpr uint32_t EP_R_HIGH = 1u << 5;
constexpr uint32_t EP_R_ANY = 1u << 6;
constexpr uint32_t EP_R_DRAGON = 1u << 7;
constexpr uint32_t EP_SLAY_WEAP = 1u << 8;
constexpr uint32_t EP_DAM_DIE = 1u << 9;
constexpr uint32_t EP_DAM_SIZE = 1u << 10;
constexpr uint32_t EP_PVAL_M1 = 1u << 11;
constexpr uint32_t EP_PVAL_M2 = 1u << 12;
constexpr uint32_t EP_PVAL_M3 = 1u << 13;
constexpr uint32_t EP_PVAL_M5 = 1u << 14;
constexpr uint32_t EP_AC_M1 = 1u << 15;
constexpr uint32_t EP_AC_M2 = 1u << 16;
constexpr uint32_t EP_AC_M3 = 1u << 17;
constexpr uint32_t EP_AC_M5 = 1u << 18;
constexpr uint32_t EP_TH_M1 = 1u << 19;
constexpr uint32_t EP_TH_M2 = 1u << 20;
constexpr uint32_t EP_TH_M3 = 1u << 21;
constexpr uint32_t EP_TH_M5 = 1u << 22;
constexpr uint32_t EP_R_ESP = 1u << 23;
constexpr uint32_t EP_NO_SEED = 1u << 24;
constexpr uint32_t EP_TD_M3 = 1u << 25;
constexpr uint32_t EP_TD_M5 = 1u << 26;
constexpr uint32_t EP_R_P_ABILITY = 1u << 27;
constexpr uint32_t EP_R_STAT = 1u << 28;
constexpr uint32_t EP_R_STAT_SUST = 1u << 29;
constexpr uint32_t EP_R_IMMUNITY = 1u << 30;
constexpr uint32_t EP_LIMIT_BLOWS = 1u << 31;
