// Level generation (only what the world and player code use so far).
#pragma once

#include "world/worldpos.h"

// Set while a dungeon or tower floor is being built: grid changes are then
// not shown to players.
extern bool generating_level;

// Builds the grids of a level that is in memory; Ind is the player who
// caused it (0 for none).
void generate_cave(const worldpos *wpos, int Ind);
