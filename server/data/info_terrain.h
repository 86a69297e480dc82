// The stuff levels are made of: terrain features ("f_info.txt"), vault plans
// ("v_info.txt"), trap kinds ("tr_info.txt") and dungeon kinds ("d_info.txt"),
// their records, arrays and parsers.
#pragma once

#include "data/parse.h"

#include <cstdint>
#include <cstdio>

constexpr int MAX_F_IDX = 256;
constexpr int MAX_V_IDX = 256;
constexpr int MAX_T_IDX = 256;
constexpr int MAX_D_IDX = 64;

constexpr uint32_t VAULT_TEXT_BLOCK_SIZE = 174080;

constexpr int FEATURE_EFFECTS = 4;
constexpr int DUNGEON_RULES = 5;
constexpr int RULE_SYMBOLS = 5;

struct feature_kind_type {
    uint16_t name;
    uint16_t text;
    uint32_t tunnel_text;
    uint32_t block_text;
    uint32_t flags;
    uint8_t mimic;
    uint8_t default_color;
    uint8_t default_symbol;
    uint8_t current_color;
    uint8_t current_symbol;
    uint8_t shimmer_colors[7];
    int32_t effect_dice[FEATURE_EFFECTS];
    int32_t effect_sides[FEATURE_EFFECTS];
    int32_t effect_frequency[FEATURE_EFFECTS];
    int32_t effect_type[FEATURE_EFFECTS];
};

struct vault_plan_type {
    uint16_t name;
    uint32_t text; // height rows of width characters, one after the other
    uint8_t vault_kind;
    uint8_t rating;
    uint8_t height;
    uint8_t width;
    uint32_t flags;
};

// Bits of a vault plan's flag word, as named in the vault data file.
constexpr uint32_t VAULT_FORCE_FLAGS = 1u << 0;  // the level flags are always set
constexpr uint32_t VAULT_NO_TELE = 1u << 1;
constexpr uint32_t VAULT_NO_GENO = 1u << 2;
constexpr uint32_t VAULT_NOMAP = 1u << 3;
constexpr uint32_t VAULT_NO_MAGIC_MAP = 1u << 4;
constexpr uint32_t VAULT_NO_DESTROY = 1u << 5;
constexpr uint32_t VAULT_NO_MAGIC = 1u << 6;
constexpr uint32_t VAULT_NO_PENETR = 1u << 28;
constexpr uint32_t VAULT_HIVES = 1u << 29;
constexpr uint32_t VAULT_NO_MIRROR = 1u << 30;
constexpr uint32_t VAULT_NO_ROTATE = 1u << 31;

// Bits of a trap kind's flag word, as named in the trap data file.
constexpr uint32_t TRAP_CHEST = 1u << 0;         // may be set in a chest
constexpr uint32_t TRAP_DOOR = 1u << 1;          // may be set on a door
constexpr uint32_t TRAP_FLOOR = 1u << 2;         // may be set on a floor grid
constexpr uint32_t TRAP_SPECIAL_GENE = 1u << 4;  // never drawn at random
constexpr uint32_t TRAP_EASY_ID = 1u << 30;      // learnt ten times as readily by disarming
constexpr uint32_t TRAP_NO_ID = 1u << 31;        // never identified by setting it off

struct trap_type {
    int16_t probability;
    int16_t i_param_3;
    int16_t i_param_4;
    uint8_t difficulty;
    uint8_t min_level;
    uint8_t color;
    uint8_t i_param_9;
    uint32_t flags;
    uint16_t name;
    int16_t dice;
    int16_t sides;
    uint16_t text;
};

struct dungeon_feature_mix_type {
    int16_t feature;
    uint8_t start_percent;
    uint8_t end_percent;
};

struct dungeon_rule_type {
    uint8_t mode;
    uint8_t percent;
    uint32_t flags1, flags2, flags3, flags4, flags5, flags6, flags7, flags8, flags9;
    char r_char[RULE_SYMBOLS];
};

struct dungeon_kind_type {
    uint32_t name; // 0: no such kind
    uint32_t text;
    char short_name[3];
    dungeon_feature_mix_type floor_feat[3];
    int16_t outer_wall;
    int16_t inner_wall;
    dungeon_feature_mix_type fill_feat[3];
    uint8_t fill_method;
    int16_t min_level;
    int16_t max_level;
    uint8_t w_param_4;
    uint8_t min_player_level;
    int32_t w_param_5;
    int32_t w_param_6;
    uint32_t flags1;
    uint32_t flags2;
    uint8_t rule_table[100]; // percent roll -> index into rules
    dungeon_rule_type rules[DUNGEON_RULES];
    int32_t final_object;
    int32_t final_artifact;
    int32_t final_guardian;
    int32_t wild_params[4];
    uint8_t o_params[4];
    int32_t effect_dice[FEATURE_EFFECTS];
    int32_t effect_sides[FEATURE_EFFECTS];
    int32_t effect_frequency[FEATURE_EFFECTS]; // times 10
    int32_t effect_type[FEATURE_EFFECTS];
};

// Each array with its bookkeeping header, name block and text block.
extern feature_kind_type *f_info;
extern info_header_type *f_head;
extern char *f_name;
extern char *f_text;

extern vault_plan_type *v_info;
extern info_header_type *v_head;
extern char *v_name;
extern char *v_text;

extern trap_type *tr_info;
extern info_header_type *tr_head;
extern char *tr_name;
extern char *tr_text;

extern dungeon_kind_type *d_info;
extern info_header_type *d_head;
extern char *d_name;
extern char *d_text;
// One more than the last dungeon kind read.
extern uint16_t max_d_idx;

// The names that E lines may give for a projection type.
struct projection_name_type {
    const char *name;
    int type;
};
extern const projection_name_type projection_name_table[];

extern const flag_name_table feature_flag_names;
extern const flag_name_table vault_flag_names;
extern const flag_name_table trap_flag_names;
extern const flag_name_table dungeon_flag_names1;
extern const flag_name_table dungeon_flag_names2;

// Allocate one file's zeroed array, header and blocks (freeing any earlier
// ones) and set the two block sizes for its parse.
void alloc_f_info();
void alloc_v_info();
void alloc_tr_info();
void alloc_d_info();

// Each reads an open file with the line buffer (PARSE_LINE_SIZE bytes) into
// its array and returns 0 or the error code.
int parse_f_info(FILE *fp, char *buf);
int parse_v_info(FILE *fp, char *buf);
int parse_tr_info(FILE *fp, char *buf);
int parse_d_info(FILE *fp, char *buf);
