// View and map memory (only what the level utilities use so far).
#pragma once

// The player notices a grid.
void remember_grid(int Ind, int y, int x);

// Lights and remembers the whole level for the player.
void wiz_lite(int Ind);
