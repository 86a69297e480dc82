// Level generation (only the entry the player code calls so far).
#pragma once

#include "world/worldpos.h"

// Builds the grids of a level that is in memory; Ind is the player who
// caused it (0 for none).
void generate_cave(const worldpos *wpos, int Ind);
