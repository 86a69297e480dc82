// The player commands that the per-turn routines call (only those so far).
#pragma once

// One step of running, stopping on a disturbance.
void advance_run(int Ind);
// Melee against whatever stands on the grid.
void attack_grid(int Ind, int y, int x);
// True when the player in his current form may enter the feature.
bool player_can_pass_feature(int Ind, int feat);
// True when it refilled the wielded light from the pack.
bool auto_refuel_light(int Ind);
