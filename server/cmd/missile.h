// Firing and throwing.
#pragma once

#include <cstdint>

struct object_type;
struct worldpos;

void cmd_fire(int Ind, int dir);
// item 0 .. 22 is a pack slot, a negative value minus a floor object on the
// player's own grid; anything else is refused with a message.
void cmd_throw(int Ind, int dir, int item);
// The bash command's kick: throws the floor object o_idx lying anywhere on
// the player's level.
void kick_object(int Ind, int dir, int o_idx);
// The landing effect of the temporary missile brand at (y, x): nothing for
// the kinds without one.
void explode_fired_ammo(int Ind, int y, int x);

// The chance in percent (0 to 100) that a thrown or fired object breaks:
// never an artifact.
int object_break_percent(const object_type *o_ptr);
// The damage multiplier of a launcher by its sval: 2, 3 or 4, else 1.
int launcher_multiplier(const object_type *launcher);

// True when a monster or hostile player next to the player spoils an action
// whose chance of being spoilt is `chance` percent.
bool interfere(int Ind, int chance);
// The explosion of an explosive missile (one with a pval) fired by a monster
// trap at (y, x); who is the trap's owner (minus his index) or its projector.
void explode_trap_missile(int who, const object_type *o_ptr, const worldpos *wpos, int y, int x,
                          int power);
