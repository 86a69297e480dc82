// The making of random objects on the floor: level generation, vaults,
// monster drops, chests, rewards and the administrators' gifts.
#pragma once

#include "object/drop.h"
#include "world/worldpos.h"

#include <cstdint>

// The level at which random objects are made.
extern int16_t object_generation_level;
// Equal shares of the four object classes, one byte each.
extern uint32_t default_item_theme;
// Added to the luck of every object made.
extern int32_t global_luck;
// 1 while a level is generated: armour kinds of the dragon class outside the
// level-generation list are picked again.
extern int32_t generation_kind_filter;
// While not 0, the inscription index every object made gets.
extern int16_t forced_inscription;

// The good and great wishes of a call after luck l (clamped to -10 .. 40)
// has had its say.
void apply_object_luck(int l, bool *good, bool *great);

// One random object made at object_generation_level and dropped at or near
// the grid. theme is four class shares packed in 32 bits; luck adds to
// global_luck; keep becomes the object's keep_on_floor. Nothing is made when
// the level is not in memory or the grid lies off the level.
void place_random_object(const worldpos *wpos, int y, int x, bool good, bool great,
                         bool verygreat, bool nonwinner, uint32_t theme, int luck, int keep);
// count good objects on one grid, each remembered and redrawn for the
// level's players.
void place_random_objects(const worldpos *wpos, int y, int x, int count, bool great,
                          bool verygreat, bool nonwinner);
