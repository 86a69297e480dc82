// Running: the set-up of a run, the look around that follows a corridor or
// crosses open ground, and the known-wall test.
#pragma once

// The running speed that the player's grid leaves him (at least 1).
int effective_running_speed(int Ind);
// dir 1 to 9 starts a run, 0 continues it.
void advance_run(int Ind, int dir);
// True when the grid next to (y, x) in direction dir is a wall that the
// player remembers and cannot pass.
bool wall_in_direction(int Ind, int dir, int y, int x);
