// Spells on the monsters around a player or a grid (only what the
// projection engine uses so far).
#pragma once

struct worldpos;

// Every sleeping live monster on the level closer than 40 grids to (y, x)
// wakes.
void wake_monsters_near(const worldpos *wpos, int y, int x);
