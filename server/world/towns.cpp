#include "world/towns.h"

town_site_type *town_list;
uint16_t town_count;

// The world builders come with their own module; until then the world is the
// empty 64 by 64 grid.
void reset_world_grid() {}
void grow_world_terrain() {}
void place_towns_and_dungeons() {}
void fill_town_distance(int x, int y) { (void)x; (void)y; }

const char *town_name_at(const worldpos *wpos)
{
    (void)wpos;
    return "";
}
