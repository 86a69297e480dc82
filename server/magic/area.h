// Area effects that rebuild a level's grids.
#pragma once

struct worldpos;

// Shakes the grids within radius r of (cy, cx): walls fall and open ground
// breaks.
void earthquake(const worldpos *wpos, int cy, int cx, int r);
