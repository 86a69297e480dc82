// The bonus calculation: every derived value of a character (stats in use,
// abilities and resistances, armour class, to-hit and to-dam, speed, light,
// telepathy, skill values, blows and shots) rebuilt from zero out of what the
// character is and carries. The per-stat tables live here; each has 38
// entries indexed by stat_ind.
#pragma once

#include "object/object_flag_bits.h"

#include <cstdint>

struct player_type;
struct object_type;

constexpr int STAT_TABLE_SIZE = 38;

// 0..37: v - 3 up to 18, (v - 18) / 10 + 15 for 19..237, 37 from 238.
int stat_index(int value);

// Tables stored as 128 + n are signed adjustments n.
extern const uint8_t carry_limit_table[STAT_TABLE_SIZE];
extern const uint8_t weight_limit_table[STAT_TABLE_SIZE];
extern const uint8_t blow_power_table[STAT_TABLE_SIZE];
extern const uint8_t blow_speed_table[STAT_TABLE_SIZE];
extern const uint8_t digging_table[STAT_TABLE_SIZE];
extern const uint8_t melee_hit_table[STAT_TABLE_SIZE];
extern const uint8_t hit_percent_table[STAT_TABLE_SIZE];
extern const uint8_t damage_table[STAT_TABLE_SIZE];
extern const uint8_t armour_table[STAT_TABLE_SIZE];
extern const uint8_t disarm_int_table[STAT_TABLE_SIZE];
extern const uint8_t disarm_dex_table[STAT_TABLE_SIZE];
extern const uint8_t saving_throw_table[STAT_TABLE_SIZE];
// The strength a throw or a bash has, by STR index.
extern const uint8_t strength_throw_table[STAT_TABLE_SIZE];
// The chance in percent to keep one's balance, by DEX index.
extern const uint8_t dex_balance_table[STAT_TABLE_SIZE];
// The spell bonus of INT or WIS; stealing reads the victim's INT from it.
extern const uint8_t spell_stat_bonus[STAT_TABLE_SIZE];
// The price percentage a customer pays, by CHR index: stores and houses.
extern const uint8_t chr_price_table[STAT_TABLE_SIZE];

// Adds v to a derived value, held to the 16-bit range.
void add16(int16_t *field, int v);

// Whether the wraith form may not start where the character stands: a jail
// grid, or a floor below or above the surface where no magic works.
bool level_forbids_wraith(const player_type *p);

// Rebuilds the character's derived values. Does nothing for a character whose
// level is not in memory.
void recompute_player_bonuses(int Ind);

// Known to the player: identified, or an easily known kind he is aware of
// with no artifact or ego names.
bool object_known_to_player(const player_type *p, const object_type *o);
