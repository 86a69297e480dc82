// The making of random objects on the floor (only what the world code uses
// so far).
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// The level at which random objects are made.
extern int16_t object_generation_level;
// Equal shares of the four object classes, one byte each.
extern uint32_t default_item_theme;

// One random object on the grid at object_generation_level; keep marks it
// as spared by the removal of old floor items.
void place_random_object(const worldpos *wpos, int y, int x, bool good, bool great,
                         bool verygreat, bool nonwinner, uint32_t theme, int luck, int keep);
// A pile of gold suited to object_generation_level on the grid.
void place_random_gold(const worldpos *wpos, int y, int x);
