// Guild-hall files: the interior of every guild hall (the terrain inside it
// and the keys of its doors) kept in a small file of its own, so that what a
// guild builds survives when its surface level leaves memory.
#pragma once

#include "world/worldpos.h"

#include <cstddef>

struct house_type;

// A house owned by a guild.
bool house_is_guild_hall(const house_type *h);
// The path of the hall's file in the library's data directory. The name
// follows the house's level and its grid, not its place in the house list,
// which changes whenever a house before it goes away. False when there is no
// data directory or the path does not fit.
bool guild_hall_path(const house_type *h, char *buf, size_t n);

// Stores the contents of every guild hall on the level in its file.
void save_guild_halls(const worldpos *wpos);
// Restores the contents of every guild hall on the level from its file.
void load_guild_halls(const worldpos *wpos);
