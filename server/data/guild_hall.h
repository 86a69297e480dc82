// Guild-hall files (only what the world code uses so far).
#pragma once

#include "world/worldpos.h"

// Stores the contents of every guild hall on the level in its file.
void save_guild_halls(const worldpos *wpos);
