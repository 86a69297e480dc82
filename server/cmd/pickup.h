// Picking up and the player's own grid (only the entries a step calls so
// far).
#pragma once

void pick_up_here(int Ind, int pickup);
void search_around(int Ind);

struct object_type;
struct worldpos;

// True when the floor object does not belong to grid (x, y) of the level:
// its level differs, or its column or row is set (not 0) and differs.
bool object_not_at(const object_type *o_ptr, const worldpos *wpos, int x, int y);
