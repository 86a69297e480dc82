// Magic on new objects: the quality roll, artifacts, ego types, bonuses and
// the level requirement that every freshly prepared object gets before it is
// placed, carried or stocked.
#pragma once

#include "object/object.h"
#include "world/worldpos.h"

#include <cstdint>

// The projection types a good missile may carry as its pval.
constexpr int AMMO_EXPLOSION_COUNT = 28;
extern const int16_t ammo_explosion_table[AMMO_EXPLOSION_COUNT];

// A level of -2 asks apply_magic for the depth of its position.
constexpr int MAGIC_LEVEL_OF_DEPTH = -2;
// determine_level_req with this level keeps the plain base, without the
// random scaling toward the finding level.
constexpr int LEVEL_REQ_UNSCALED = -9999;

// A bonus from 0 to max, most often near max x level / 128 (level capped at
// 0 .. 127).
int16_t roll_magic_bonus(int max, int level);

// A fresh 32-bit seed for a random artifact or an ego's random part.
uint32_t draw_object_seed();

// Decides how good or bad a prepared, not yet placed object is and gives it
// its artifact, egos, bonuses and level requirement. level -2 is the depth of
// wpos; other levels are held to 0 .. 127. okay lets artifacts be made; good
// and great force a good or great object; verygreat searches for an object
// worth the depth and logs the search; nonwinner says the finder has not won
// (forced true when winners may not find random artifacts). An object
// without a valid kind is left alone.
void apply_magic(const worldpos *wpos, object_type *o_ptr, int level, bool okay, bool good,
                 bool great, bool verygreat, bool nonwinner);
// apply_magic at the dungeon floor |depth| under the start town.
void apply_magic_at_depth(int depth, object_type *o_ptr, int level, bool okay, bool good,
                          bool great, bool verygreat, bool nonwinner);

// Gives the object one ego type that fits its kind (good: a costly one, else
// a bad one) and now and then a second. False when none fits, or when the
// object already has an artifact or a first ego.
bool choose_ego_type(int level, object_type *o_ptr, bool good);

// Sets and returns the object's level requirement for a find at level.
int16_t determine_level_req(int level, object_type *o_ptr);
