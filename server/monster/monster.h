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
    uint16_t first_object;  // first object it carries, 0 for none
};

// The race that governs a monster, its ego applied.
const monster_race_type *monster_race_of(const monster_type *m_ptr);

extern monster_type monster_list[MAX_M_IDX];
extern int32_t m_max;
extern int16_t live_monster_list[MAX_M_IDX];
extern int32_t live_monster_count;

// A free slot, already in the live list, or 0 when the list is full.
int16_t alloc_monster_slot();
void clear_level_monsters(const worldpos *wpos);
void erase_monster(int m_idx, int release_artifacts);
const char *monster_full_name(const monster_type *m_ptr);

void run_monster_turns();
void compress_monster_list(int count, int purge);
void thin_level_monsters(const worldpos *wpos, int percent);
void relink_monster_grids();
void spawn_monster_far(const worldpos *wpos, int distance, bool asleep);
bool place_monster_with_company(const worldpos *wpos, int y, int x, int r_idx, bool asleep,
                                bool groups, int clone, int clone_summoning);
// The level used for random level monsters.
extern int16_t spawn_level;
