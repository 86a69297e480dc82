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
