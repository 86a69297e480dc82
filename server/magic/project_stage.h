// What the projection engine shares with its stages: the rules on where a
// projection may change the world, and the grid stage it calls.
#pragma once

#include <cstdint>

struct worldpos;

// The start town's surface and the first floor of the tower whose depth is
// 200: projections change no terrain there.
bool projection_protected_level(const worldpos *wpos);

// The grid stage on one grid, with the damage already divided for its ring:
// true when the casting player noticed a change.
bool project_on_grid(int who, int r, const worldpos *wpos, int y, int x, int dam, int typ);

// The spells cast on players for their good: a path stops at the first
// player it meets.
bool projection_blesses_players(int typ);
// Those and the other types that help a player when they strike him (heal,
// haste, teleport away, polymorph, the healing cloud): ghosts and
// administrators ignore most of them.
bool is_helping_type(int typ);
