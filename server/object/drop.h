// Dropping objects onto a level: the one way an object comes to lie on a
// floor, the piles of gold, and a player's own drops.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

struct object_type;

// While not 0, the metal of the next gold pile (the coin kind of sval
// forced_coin_type + 1).
extern int16_t forced_coin_type;

// The farthest ring of grids (by approx_distance) a drop may roll to.
constexpr int DROP_DISTANCE = 3;

// Places a copy of the object at or near (y, x), within DROP_DISTANCE grids
// in sight of it. chance is the percent chance that a non-artifact breaks (-1 never;
// not 0 also tells a player on the landing grid that something rolled there).
// Returns the index of the floor object that now holds it: the new object,
// or the pile it joined; -1 when it was destroyed (broke, the terrain took
// it, an artifact vanished in a house); 0 when it was not placed at all (no
// level, no grid that takes it, a full object list). The caller's record is
// never changed.
int drop_object_near(const object_type *o_ptr, int chance, const worldpos *wpos, int y, int x);

// A player's drop: an administrator's stays on the floor for good; a true
// artifact fades under the hoarding rules (-1, the player told). Otherwise
// as drop_object_near with the breakage chance.
int drop_player_object(int Ind, const object_type *o_ptr, int chance, const worldpos *wpos, int y,
                       int x);

// A pile of coins suited to object_generation_level near the grid; bonus adds
// to the amount. Nothing when the level is not in memory, the grid is off the
// level, or no coin kind exists.
void place_random_gold(const worldpos *wpos, int y, int x, int32_t bonus);
