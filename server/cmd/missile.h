// Firing and throwing.
#pragma once

#include <cstdint>

void cmd_fire(int Ind, int dir);
void cmd_throw(int Ind, int dir, int item);
