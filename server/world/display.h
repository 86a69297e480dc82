// Grid display (only what the level utilities use so far).
#pragma once

#include "world/worldpos.h"

// Sends the grid anew to every player on that level.
void redraw_grid_for_level(const worldpos *wpos, int y, int x);

// The player's own view of one grid, sent to him.
void redraw_grid(int Ind, int y, int x);
