// Using items: potions, scrolls, food, staffs, wands, rods, activations,
// fountains and making ammunition.
#pragma once

#include <cstdint>

void cmd_quaff(int Ind, int item);
void cmd_read_scroll(int Ind, int item);
void cmd_eat(int Ind, int item);
void cmd_use_staff(int Ind, int item);
void cmd_aim_wand(int Ind, int item, int dir);
void cmd_zap_rod(int Ind, int item);
void cmd_zap_rod_aimed(int Ind, int dir);
void cmd_activate(int Ind, int item);
void cmd_activate_aimed(int Ind, int dir);
void cmd_drink_fountain(int Ind);
void cmd_make_ammo(int Ind);

// Ends every temporary magical effect on the player and a pending recall;
// true when anything changed.
bool dispel_timed_effects(int Ind);
