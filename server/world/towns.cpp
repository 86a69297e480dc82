#include "world/towns.h"

#include "core/tick.h"

#include "world/cave.h"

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

void light_level(const worldpos *wpos)
{
    night_surface = false;
    level_cave cave = find_level_cave(wpos);
    if (!cave)
        return;
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            cave[y][x].info |= CELL_GLOW;
}

// A store entrance keeps its lamps lit through the night.
constexpr int FEAT_STORE_ENTRANCE = 74;
constexpr int MAX_LIT_ENTRANCES = 256;

void darken_level(const worldpos *wpos)
{
    night_surface = true;
    level_cave cave = find_level_cave(wpos);
    if (!cave)
        return;
    int ey[MAX_LIT_ENTRANCES], ex[MAX_LIT_ENTRANCES];
    int entrances = 0;
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++) {
            grid_cell_type &c = cave[y][x];
            if (!(c.info & CELL_ROOM))
                c.info &= (uint16_t)~CELL_GLOW;
            if (c.feature == FEAT_STORE_ENTRANCE && entrances < MAX_LIT_ENTRANCES) {
                ey[entrances] = y;
                ex[entrances] = x;
                entrances++;
            }
        }
    for (int i = 0; i < entrances; i++)
        for (int y = ey[i] - 1; y <= ey[i] + 1; y++)
            for (int x = ex[i] - 1; x <= ex[i] + 1; x++)
                if (y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID)
                    cave[y][x].info |= CELL_GLOW;
}
