// The making of random objects on the floor (only what the world code uses
// so far).
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// The level at which random objects are made.
extern int16_t object_generation_level;
// Equal shares of the four object classes, one byte each.
extern uint32_t default_item_theme;
// 1 while a level is being built (some armour kinds are then drawn again), 0
// otherwise.
extern int32_t generation_kind_filter;
// When not 0, the string index every object made gets as its note.
extern int16_t forced_inscription;
// When not 0, the coin metal place_random_gold uses.
extern int16_t forced_coin_type;

// One random object on the grid at object_generation_level; keep marks it
// as spared by the removal of old floor items.
void place_random_object(const worldpos *wpos, int y, int x, bool good, bool great,
                         bool verygreat, bool nonwinner, uint32_t theme, int luck, int keep);
// A pile of gold suited to object_generation_level on the grid.
void place_random_gold(const worldpos *wpos, int y, int x);
// `count` good objects on the grid, each with the default theme and no
// luck; nothing when the level is not in memory.
void place_random_objects(const worldpos *wpos, int y, int x, int count, bool great,
                          bool verygreat, bool nonwinner);
