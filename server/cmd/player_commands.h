// The player commands that the per-turn routines call (only those so far).
#pragma once

#include "cmd/move.h"
#include "cmd/run.h"

// Melee against whatever stands on the grid.
void attack_grid(int Ind, int y, int x);
// True when it refilled the wielded light from the pack.
bool auto_refuel_light(int Ind);
// Direction 5 is the current target.
void cmd_fire(int Ind, int dir);
void cmd_aim_wand(int Ind, int item, int dir);
void cmd_use_staff(int Ind, int item);
void cmd_zap_rod(int Ind, int item);
void cmd_read_scroll(int Ind, int item);
void cmd_quaff(int Ind, int item);
