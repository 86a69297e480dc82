// Wilderness levels.
#pragma once

#include "world/worldpos.h"

// One random monster of the wilderness level.
void spawn_wild_monster(const worldpos *wpos);
// Lays out the surface level of a wilderness sector anew; nothing when the
// level is not in memory.
void generate_wild_level(const worldpos *wpos);
