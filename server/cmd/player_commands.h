// The player commands that the per-turn routines call (only those so far).
#pragma once

#include "cmd/move.h"
#include "cmd/run.h"

// Melee against whatever stands on the grid.
void attack_grid(int Ind, int y, int x);
// True when it refilled the wielded light from the pack.
bool auto_refuel_light(int Ind);
