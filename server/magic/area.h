// Area effects that rebuild a level's grids.
#pragma once

struct worldpos;

// Shakes the grids within radius r of (cy, cx): walls fall and open ground
// breaks.
void earthquake(const worldpos *wpos, int cy, int cx, int r);
// Destroys the area of radius r about (y1, x1); feat is the floor left
// behind (0 for plain floor); spare is not read.
void destroy_area(const worldpos *wpos, int y1, int x1, int r, bool spare, int feat);
// Darkness around the player: a weak-darkness ball of the radius and damage,
// then his room. True once done.
bool unlite_area(int Ind, int dam, int rad);
