// The town list (only what level storage uses so far).
#pragma once

#include "world/worldpos.h"

#include <cstdint>

struct town_site_type {
    int16_t x;
    int16_t y;
    int16_t baselevel;
    int16_t flags;
    int16_t num_stores;
    void *stores;
    int16_t type;
};

extern town_site_type *town_list;
extern uint16_t town_count;

// Sector terrain of a town.
constexpr int16_t TERRAIN_TOWN = 10;

// The world grid: cleared, with the start town.
void reset_world_grid();
// A new world: the wilderness terrain, then the towns, towers and dungeons.
void grow_world_terrain();
void place_towns_and_dungeons();
// Each sector's distance to the nearest town, from the sector (x, y).
void fill_town_distance(int x, int y);
// The name of the town kind standing in a town sector; empty when none.
const char *town_name_at(const worldpos *wpos);



// Day and night lighting of a surface level.
void light_level(const worldpos *wpos);
void darken_level(const worldpos *wpos);
