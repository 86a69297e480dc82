// The energy tables of the game turn: what one action costs on a level (five
// times its entry, by depth) and what a player or monster gains per turn (by
// speed).
#pragma once

#include <cstdint>

constexpr int LEVEL_SPEED_TABLE_SIZE = 410;
extern const uint8_t level_speed_table[LEVEL_SPEED_TABLE_SIZE];
extern const uint8_t speed_energy_table[256];

// The entry for a depth, the depth clamped into the table.
int level_speed(int depth);

struct worldpos;
// One action on a level: five times its entry, the surface counting as depth 0.
int level_action_cost(const worldpos *wpos);
