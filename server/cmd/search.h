// Searching and disarming.
#pragma once

#include <cstdint>

// One search of the grids around the player, a full action.
void cmd_search(int Ind);
// Disarms what lies in keypad direction dir (5: under the player; values
// outside 0 to 9 do nothing): a found floor trap, a trapped chest or a
// monster trap.
void cmd_disarm(int Ind, int dir);
// Switches continuous searching on or off; no energy.
void cmd_toggle_search_mode(int Ind);
// After a disarm, a chance for the player to learn trap kind `kind`.
void try_identify_trap(int Ind, int kind);
