// Melee (only the entries a step calls so far).
#pragma once

void attack_monster(int Ind, int y, int x, int old);
void attack_player(int Ind, int y, int x, int old);
// Black breath may pass from one player to the other when they touch.
void pass_black_breath(int Ind, int other);
// A living player without the Black Breath catches it.
void infect_black_breath(int Ind);
