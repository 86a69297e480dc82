// Directed spells (only the move onto a grid that the gates use so far).
#pragma once

// Moves the player to (y, x) of his own level, exchanging places with
// whatever stands there.
void swap_position(int Ind, int y, int x);

// A ball of typ with damage dam and radius rad in direction dir (0 about
// the caster); suffix ends the attacker text. True when it was noticed.
bool fire_ball(int Ind, int typ, int dir, int dam, int rad, const char *suffix);
// Traps made about the caster within rad; true when any was noticed.
bool trap_creation(int Ind, int dam, int rad);
// The doors about the caster within rad destroyed; true when noticed.
bool destroy_doors_touch(int Ind, int rad);
