// The player commands that the per-turn routines call (only those so far).
#pragma once

#include "cmd/move.h"
#include "cmd/run.h"

// True when it refilled the wielded light from the pack.
bool auto_refuel_light(int Ind);
