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

// Set while the surface lies in night.
extern uint8_t night_surface;

// Day and night lighting of a surface level.
void light_level(const worldpos *wpos);
void darken_level(const worldpos *wpos);
