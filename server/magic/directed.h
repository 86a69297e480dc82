// Directed spells (only the move onto a grid that the gates use so far).
#pragma once

#include <cstdint>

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

// Near-aimed projections from the caster in direction dir (5 the target).
// Each gives true when its effect was noticed.
// A bolt of typ, or a beam when a draw 0-99 is below prob; suffix ends the
// attacker text after the caster's name.
bool fire_bolt_or_beam(int Ind, int prob, int typ, int dir, int dam, const char *suffix);
bool fire_bolt(int Ind, int typ, int dir, int dam, const char *suffix);
bool fire_beam(int Ind, int typ, int dir, int dam, const char *suffix);
bool fire_cloud(int Ind, int typ, int dir, int dam, int rad, int time, const char *suffix);
// A projection of typ with the caller's flags (PROJECT_THRU added) and
// attacker text.
bool project_hook(int Ind, int typ, int dir, int dam, uint32_t flg, const char *text);
// The fixed directed spells.
bool lite_line(int Ind, int dir);
bool drain_life(int Ind, int dir, int dam);
bool wall_to_mud(int Ind, int dir);
bool destroy_door(int Ind, int dir);
bool disarm_trap(int Ind, int dir);
bool heal_monster(int Ind, int dir);
bool speed_monster(int Ind, int dir);
bool slow_monster(int Ind, int dir);
bool sleep_monster(int Ind, int dir);
bool confuse_monster(int Ind, int dir, int power);
bool poly_monster(int Ind, int dir);
bool clone_monster(int Ind, int dir);
bool fear_monster(int Ind, int dir, int power);
bool teleport_monster(int Ind, int dir);
