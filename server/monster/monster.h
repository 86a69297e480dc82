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
};

extern monster_type monster_list[MAX_M_IDX];
extern int32_t m_max;
extern int16_t live_monster_list[MAX_M_IDX];
extern int32_t live_monster_count;

void clear_level_monsters(const worldpos *wpos);
void erase_monster(int m_idx, int release_artifacts);
const char *monster_full_name(const monster_type *m_ptr);
