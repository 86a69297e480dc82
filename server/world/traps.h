// Traps (only what the world code uses so far).
#pragma once

#include "world/worldpos.h"

// A random trap suited to the level on the grid.
void place_random_trap(const worldpos *wpos, int y, int x);
