// Searching and disarming.
#pragma once

#include <cstdint>

void cmd_search(int Ind);
void cmd_disarm(int Ind, int dir);
void cmd_toggle_search_mode(int Ind);
