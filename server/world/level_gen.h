// Level generation (only what the world code uses so far).
#pragma once

#include <cstdint>

// Set while a dungeon or tower floor is being built: grid changes are then
// not shown to players.
extern bool generating_level;
// 0 while any level is being generated (and at a new world's start), 1
// otherwise; the list-full log lines are kept quiet while it is 0.
extern uint8_t generation_idle;
