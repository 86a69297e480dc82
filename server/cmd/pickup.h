// Picking up and the player's own grid: taking gold and objects (who may
// take what from whom, the audit and transfer logs, the quiver, identifying
// a new object with an inscribed item), telling what lies here, searching
// the grids around, and setting off the trap underfoot.
#pragma once

struct object_type;
struct worldpos;

// Takes gold or the first object of the player's grid; with pickup 0 he
// only looks, except at gold and his own objects inscribed for it.
void pick_up_here(int Ind, int pickup);
// Tells the player what lies on his grid.
void describe_floor_here(int Ind);
// Looks for secret doors, traps and trapped chests around the player.
void search_around(int Ind);
// Sets off the trap under the player.
void trigger_trap_here(int Ind);
// True when the object does not lie at (x, y) of the level wpos; a 0 row or
// column matches any.
bool object_not_at(const object_type *o_ptr, const worldpos *wpos, int x, int y);
