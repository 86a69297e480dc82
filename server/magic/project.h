// The projection engine (only what the display uses so far).
#pragma once

#include <cstdint>

// The colour in which a projection type is drawn.
uint8_t spell_color(int typ);

struct worldpos;

// Carries a projection of the type to the grid; true when anything was
// affected. who: minus a player index, a monster index or a projector code.
bool project(int who, int rad, const worldpos *wpos, int y, int x, int dam, int typ, int flg,
             const char *attacker);
