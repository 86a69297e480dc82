// Traps (only what the world code uses so far).
#pragma once

#include "world/worldpos.h"

// A random trap suited to the level on the grid.
void place_random_trap(const worldpos *wpos, int y, int x);

struct object_type;
// Chooses a chest trap suited to the chest's level into its pval; after 100
// failed draws the pval is left as it was.
void pick_object_trap(object_type *o_ptr);
// Marks the trap of the grid found, remembers the grid for every player on
// the level and redraws it.
void reveal_trap(const worldpos *wpos, int y, int x);
// Applies the trap of the grid (o_ptr null, item -1) or of a trapped chest;
// true when the effect showed the player what the trap was.
bool trigger_trap_effect(int Ind, int y, int x, object_type *o_ptr, int item);
