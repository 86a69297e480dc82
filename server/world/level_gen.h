// The level generator.
#pragma once

#include "world/worldpos.h"

// Fills the level's grids (already in memory); Ind is the arriving player,
// 0 for none.
void generate_cave(const worldpos *wpos, int Ind);
