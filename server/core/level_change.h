// Moving a player whose level change waits, and the ways he may arrive on the
// new level (player_type::new_level_method).
#pragma once

#include "world/worldpos.h"

struct player_type;

enum arrival_method {
    ARRIVE_DOWN_STAIR = 0,     // on the new level's down staircase (he went up)
    ARRIVE_UP_STAIR = 1,       // on its up staircase (he went down)
    ARRIVE_SPOT = 2,           // on the level's arrival spot
    ARRIVE_SAME_GRID = 3,      // keeps his row and column (floating)
    ARRIVE_SECTOR_EDGE = 4,    // over a sector's edge, at the row and column already set
    ARRIVE_RANDOM = 5,         // on a random grid
    ARRIVE_JAIL = 6,           // into a jail: at his row and column, inside a house
    ARRIVE_OUT_OF_DUNGEON = 7, // driven out of a dungeon: on the surface's down staircase
    ARRIVE_OUT_OF_TOWER = 8,   // driven out of a tower: on the surface's up staircase
};

void player_change_level(int Ind);

// The grid a player arriving on cave (his level, his floor's size already
// set) by this method lands on: near the method's spot, at a distance that
// grows with the tries, in sight of the spot; else the first free grid of the
// level. False when the level has no floor to stand on.
bool find_arrival_grid(const player_type *p, level_cave cave, int method, int *py, int *px);
