// Wilderness levels.
#pragma once

#include "world/worldpos.h"

// One random monster of the wilderness level.
void spawn_wild_monster(const worldpos *wpos);
