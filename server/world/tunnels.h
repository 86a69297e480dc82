// Tunnels between the rooms of a floor, veins of mineral through its walls,
// rivers across it and wandering streamers and pools of liquid.
#pragma once

#include "world/level_gen.h"
#include "world/worldpos.h"

// Digs from (r1, c1) towards (r2, c2), leaving door candidates where it
// enters open ground.
void build_tunnel(const worldpos *wpos, int r1, int c1, int r2, int c2);
void lay_wall_vein(const worldpos *wpos, int feature, int treasure_chance);
void lay_liquid(const worldpos *wpos, int feature, bool through_walls);
void lay_river(const worldpos *wpos, int deep_feature, int edge_feature);
void draw_river_segment(const worldpos *wpos, int x1, int y1, int x2, int y2, int deep, int edge,
                        int width);
// A draw from the floor mix laid on the grid (none off the grid array). In
// line: rooms and caverns lay it at most of their grids.
inline void place_random_floor(const worldpos *wpos, int y, int x)
{
    if (!in_cave(y, x))
        return;
    gen_cave_set_feat(wpos, y, x, floor_feature_mix[rand_int(100)]);
}
