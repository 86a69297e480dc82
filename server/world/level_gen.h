// Level generation (only what the world and player code use so far).
#pragma once

#include "world/worldpos.h"

// Set while a dungeon or tower floor is being built: grid changes are then
// not shown to players.
extern bool generating_level;

#include "world/worldpos.h"

// Fills the level's grids (already in memory); Ind is the arriving player,
// 0 for none.
void generate_cave(const worldpos *wpos, int Ind);

#include <cstdint>

// 0 while any level is being generated (and at a new world's start), 1
// otherwise; the list-full log lines are kept quiet while it is 0.
extern uint8_t generation_idle;
