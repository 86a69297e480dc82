// House shapes: the one visitor of the grids of a house, rectangle or traced
// outline, and the rebuilding of player-built houses on a regenerated level.
#pragma once

#include "world/feature.h"

#include <cstdio>

struct house_type;

enum house_walk_mode {
    HOUSE_FILL = 0,         // lay the floor and room bits (and an outline's walls)
    HOUSE_CLEAR = 1,        // delete the objects inside
    HOUSE_CHECK = 2,        // a new outline: walls become dirt, no house door inside
    HOUSE_PLAYER_IN = 3,    // argument: player_type *
    HOUSE_OBJECT_IN = 4,    // argument: object_type *
    HOUSE_FILE = 5,         // argument: house_file_type *, a guild hall's interior
};

struct house_file_type {
    FILE *stream;
    bool writing;
};

// Steps an outline may have at most; a longer one is refused.
constexpr int HOUSE_OUTLINE_MAX_STEPS = 4096;

bool walk_house_area(house_type *h, int mode, void *arg);
void wild_add_uhouse(house_type *h);
