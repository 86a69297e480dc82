// View and map memory (only what the level utilities use so far).
#pragma once

// The player notices a grid.
void remember_grid(int Ind, int y, int x);
