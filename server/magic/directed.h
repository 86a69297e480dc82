// Directed spells: the layer between a player aiming something and the
// projection engine. Each caster turns the player's grid, a keypad direction
// (5: his target while it is valid) and a damage into one project() call
// with a fixed set of flags, and gives back what project() gave: true when
// the projection was noticed. A direction outside 0..9, a missing player or
// a player with no level in memory projects nothing and gives false.
//
// The attacker text that struck players read is the caster's name followed
// by the caller's suffix (" fires a frost bolt for"), cut at 79 characters.
// Damage is halved in wraith form where the casters below say so.
#pragma once

#include <cstdint>

// Moves the player to (y, x) of his own level, exchanging places with
// whatever stands there; nothing happens for a grid outside the level's
// cells. The caller decides whether the move is allowed.
void swap_position(int Ind, int y, int x);

// Far-aimed casters: the target lies 99 grids away in the direction.
// A ball of typ with radius rad, halved in wraith form.
bool fire_ball(int Ind, int typ, int dir, int dam, int rad, const char *suffix);
// A lasting ball (radius at most 16) that stays `time` turns; halved in
// wraith form unless dam is 9999. A healing cloud is cast by the effect
// source, not by the player, so it never counts as his attack.
bool fire_cloud(int Ind, int typ, int dir, int dam, int rad, int time, const char *suffix);
// A cloud with the lasting-effect kind eff (EFF_WAVE or EFF_STORM).
bool fire_wave(int Ind, int typ, int dir, int dam, int rad, int time, int eff,
               const char *suffix);

// Near-aimed casters: the path starts at the adjacent grid and goes on past
// it. All halved in wraith form.
bool fire_bolt(int Ind, int typ, int dir, int dam, const char *suffix);
bool fire_beam(int Ind, int typ, int dir, int dam, const char *suffix);
// A bolt of typ, or a beam when a draw 0-99 is below prob.
bool fire_bolt_or_beam(int Ind, int prob, int typ, int dir, int dam, const char *suffix);
// A lasting wall along the path that stays `time` turns; text is the whole
// attacker text.
bool fire_wall(int Ind, int typ, int dir, int dam, int time, const char *text);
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
// Healing bolts for other players: the healed player reads "<caster> heals
// you for" and the amount.
bool cure_light_wounds_proj(int Ind, int dir);
bool cure_serious_wounds_proj(int Ind, int dir);
bool cure_critical_wounds_proj(int Ind, int dir);
bool heal_other_proj(int Ind, int dir);

// Touches, centred on the caster's own grid.
bool door_creation(int Ind);
// Traps made about the caster within rad.
bool trap_creation(int Ind, int dam, int rad);
// The doors about the caster within rad destroyed.
bool destroy_doors_touch(int Ind, int rad);
// The monsters next to the caster put to sleep with his level as power.
bool sleep_monsters_touch(int Ind);
