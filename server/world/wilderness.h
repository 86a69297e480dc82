// Wilderness levels (only what the world code uses so far).
#pragma once

#include "world/worldpos.h"

// Lays out the surface level of a wilderness sector anew; nothing when the
// level is not in memory.
void generate_wild_level(const worldpos *wpos);
