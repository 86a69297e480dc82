// The bonus calculation: every derived value of a character (stats in use,
// abilities and resistances, armour class, to-hit and to-dam, speed, light,
// telepathy, skill values, blows and shots) rebuilt from zero out of what the
// character is and carries. The per-stat tables live here; each has 38
// entries indexed by stat_ind.
#pragma once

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

// Telepathy bits (the esp word of objects).
constexpr int32_t ESP_ORC = 1 << 0, ESP_TROLL = 1 << 1, ESP_DRAGON = 1 << 2, ESP_GIANT = 1 << 3,
                  ESP_DEMON = 1 << 4, ESP_UNDEAD = 1 << 5, ESP_EVIL = 1 << 6,
                  ESP_ANIMAL = 1 << 7, ESP_DRAGONRIDER = 1 << 8, ESP_GOOD = 1 << 9,
                  ESP_NONLIVING = 1 << 10, ESP_UNIQUE = 1 << 11, ESP_SPIDER = 1 << 12;
constexpr int32_t ESP_ALL = (int32_t)(1u << 31);

// Rebuilds the character's derived values. Does nothing for a character whose
// level is not in memory.
void recompute_player_bonuses(int Ind);

// Known to the player: identified, or an easily known kind he is aware of
// with no artifact or ego names.
bool object_known_to_player(const player_type *p, const object_type *o);
