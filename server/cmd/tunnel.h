// Tunnelling.
#pragma once

#include <cstdint>

void cmd_tunnel(int Ind, int dir);

struct worldpos;

// The feature a removed wall at (y, x) leaves: deep water when one of the
// eight neighbours inside the level's border holds deep water, else floor;
// 0 when the level is not in memory.
int wall_replacement_feature(const worldpos *wpos, int y, int x);
