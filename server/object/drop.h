// Dropping objects onto a level (only what the monster list uses so far).
#pragma once

#include "world/worldpos.h"

struct object_type;

// Places a copy of the object at or near the grid: the new floor object's
// index; -1 when it broke, found no place or joined a pile; 0 when the object
// list is full.
int drop_object_near(const object_type *o_ptr, int chance, const worldpos *wpos, int y, int x);

// Drops an object for a player at the grid: the index of the dropped copy,
// -1 when it broke or joined a pile, 0 when nothing was placed.
int drop_player_object(int Ind, const object_type *o_ptr, int unused, const worldpos *wpos, int y,
                       int x);
