// Doors and spikes. Until built, nothing opens, closes, breaks or is spiked;
// command_rep is left as it is, so no repeat starts.
#pragma once

#include <cstdint>

void cmd_open(int Ind, int dir);
void cmd_close(int Ind, int dir);
void cmd_bash(int Ind, int dir);
void cmd_spike(int Ind, int dir);
