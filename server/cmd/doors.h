// Doors and spikes.
#pragma once

#include <cstdint>

void cmd_open(int Ind, int dir);
void cmd_close(int Ind, int dir);
void cmd_bash(int Ind, int dir);
void cmd_spike(int Ind, int dir);
