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

// While set, the next take_off_item or drop_item skips the inscription test
// and clears it: set before a move the player did not ask for.
extern bool skip_inscription_check;
// Moves up to amount objects of an equipment slot into the pack.
void take_off_item(int Ind, int slot, int amount);
// Drops up to amount objects of a pack or equipment slot at the player's feet.
void drop_item(int Ind, int slot, int amount);
