// Grid display (only what the level utilities use so far).
#pragma once

#include "world/worldpos.h"

// Sends the grid anew to every player on that level.
void redraw_grid_for_level(const worldpos *wpos, int y, int x);
