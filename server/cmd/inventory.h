// The inventory commands.
#pragma once

#include <cstdint>

void cmd_drop(int Ind, int item, int amount);
void cmd_destroy(int Ind, int item, int amount);
void cmd_take_off(int Ind, int item);
void cmd_wield(int Ind, int item);
void cmd_inscribe(int Ind, int item, const char *inscription);
void cmd_uninscribe(int Ind, int item);
void cmd_drop_gold(int Ind, int32_t amount);
void cmd_steal(int Ind, int dir);
void cmd_observe(int Ind, int item);
