// Level generation (only what the world code uses so far).
#pragma once

// Set while a dungeon or tower floor is being built: grid changes are then
// not shown to players.
extern bool generating_level;
