// The monster list (only what the world code uses of it so far).
#pragma once

#include "monster/monster_race.h"
#include "world/worldpos.h"

#include <cstdint>

constexpr int MAX_M_IDX = 32768;

struct monster_type {
    int16_t r_idx;      // 0 marks a free slot
    uint8_t my, mx;
    worldpos wpos;
    int32_t hp, max_hp;
    uint8_t speed;
    int16_t henc;       // highest maximum level among players it noticed
    int16_t ego;
};

// What the display reads of a monster race.
struct monster_race_type {
    uint8_t d_attr;     // current display colour
    char d_char;        // current display symbol
    uint8_t spell_chance;
    uint32_t flags1, flags2, flags3, flags4, flags5, flags6, flags7, flags8, flags9;
};

constexpr uint32_t RF1_UNIQUE = 1u << 0;
constexpr uint32_t RF1_CHAR_CLEAR = 1u << 4;
constexpr uint32_t RF1_ATTR_CLEAR = 1u << 6;
constexpr uint32_t RF1_ATTR_MULTI = 1u << 7;
constexpr uint32_t RF2_SHAPECHANGER = 1u << 10;
constexpr uint32_t RF2_ATTR_ANY = 1u << 11;
constexpr uint32_t RF9_MIMIC = 1u << 3;

extern monster_race_type r_info[MAX_R_IDX];
// The race that governs a monster, its ego applied.
const monster_race_type *monster_race_of(const monster_type *m_ptr);

extern monster_type monster_list[MAX_M_IDX];
extern int32_t m_max;
extern int16_t live_monster_list[MAX_M_IDX];
extern int32_t live_monster_count;

void clear_level_monsters(const worldpos *wpos);
void erase_monster(int m_idx, int release_artifacts);
const char *monster_full_name(const monster_type *m_ptr);

// The level of the random monsters that levels are given.
extern int16_t spawn_level;
// One random monster suited to spawn_level on the grid; true when placed.
bool place_level_monster(const worldpos *wpos, int y, int x, bool asleep, bool group);
