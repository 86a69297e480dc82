// Tunnelling.
#pragma once

#include <cstdint>

// Digs at the grid next to the player in keypad direction dir (0: only the
// earthquake chance of the tool; other values outside 0 to 9 do nothing).
void cmd_tunnel(int Ind, int dir);
// Takes away the wall at (y, x) of the player's level for him: false when the
// level is not in memory, the grid lies outside it or is already open ground.
bool remove_wall(int Ind, int y, int x);

struct worldpos;

// The feature a removed wall at (y, x) leaves: deep water when one of the
// eight neighbours inside the level's border holds deep water, else floor;
// 0 when the level is not in memory or the grid lies outside it.
int wall_replacement_feature(const worldpos *wpos, int y, int x);
