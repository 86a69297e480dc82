// Directed spells (only the move onto a grid that the gates use so far).
#pragma once

// Moves the player to (y, x) of his own level, exchanging places with
// whatever stands there.
void swap_position(int Ind, int y, int x);
// A ball of typ from the player in direction dir (0: at the target or his
// own grid); the suffix follows his name in the damage messages. True when
// it was noticed.
bool fire_ball(int Ind, int typ, int dir, int dam, int rad, const char *suffix);
