// Monster traps: a player's trapping kit and its load set on his own grid,
// a monster walking into one, and taking one apart.
#pragma once

#include "world/worldpos.h"

// The player sets a monster trap on his grid from the kit in pack slot item1
// and the load in pack slot item2. Slots outside the pack, one slot given
// twice, an empty slot or a kit that is no trapping kit change nothing (a
// log line); the other refusals are one message to the player. The trap's
// two objects are taken from the object list before the pack changes: with
// no room for both, nothing changes and the player is told.
void set_trap_kit(int Ind, int item1, int item2);
// A monster has entered the monster trap on its grid: true when it died or
// left the grid while the trap acted.
bool monster_hits_trap(int m_idx);
// Takes the monster trap of the grid apart: the grid's earlier feature
// comes back and the kit and load are set down at or next to the grid (they
// stay where they are when there is no room). Nothing on a level not in
// memory or a grid without a monster trap.
void remove_monster_trap(const worldpos *wpos, int y, int x);
