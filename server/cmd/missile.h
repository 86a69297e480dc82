// Firing and throwing.
#pragma once

#include <cstdint>

void cmd_fire(int Ind, int dir);
void cmd_throw(int Ind, int dir, int item);
// True when a monster or hostile player next to the player spoils an action
// whose chance of being spoilt is `chance` percent.
bool interfere(int Ind, int chance);
