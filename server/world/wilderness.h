// Wilderness levels: the surface level of every sector that is not a town is
// never stored but laid out anew from the sector's position and world_seed
// under the quick random generator, so that it comes out the same every time.
// Here live the terrain type of a sector (decided once, then kept), the
// feature mix of each terrain, the race filters of the wilderness, the
// wilderness monster, the reservation of free rectangles, crop fields,
// dwellings with their houses, inhabitants and loot, and the level builder
// that assembles them.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// The feature mix of a level or of one area on it: per-mille chances of
// each feature over dirt (88), the base chance of dwellings, the number of
// areas and the level of the monsters.
struct terrain_mix_type {
    int32_t type;           // terrain type
    int32_t grass;          // grass (89)
    int32_t feat94;         // marsh (94)
    int32_t water;          // deep water (187)
    int32_t trees;          // tree (96)
    int32_t feat92;         // bramble thicket (92)
    int32_t feat97;         // mountain (97)
    int32_t lava;           // lava crust (85) or molten lava (86)
    int32_t dwellings;      // per mille per try
    int32_t areas;
    int32_t monster_level;
};

// Steps a terrain walk may take off the world's edge before it is clamped
// back onto the grid.
constexpr int TERRAIN_WALK_MAX_STEPS = 10000;
// Draws of an area's centre and radius before the area is left out.
constexpr int WILD_AREA_DRAWS = 1000;
// Tries of find_free_rectangle.
constexpr int FREE_RECTANGLE_TRIES = 20;
// The most monsters a first generation calls for (a swamp).
constexpr int WILD_SPAWN_MAX = 20;

// The sector's terrain type, decided and stored first when it is still
// TERRAIN_UNSET or TERRAIN_PENDING. The random generator's mode and state are
// as before on return. -1 for a position off the world grid.
int determine_sector_terrain(const worldpos *wpos);
// Fills the mix for mix->type at sector level `level`; a type without a mix
// of its own becomes grass land (1).
void init_terrain_mix(terrain_mix_type *mix, int level);
// One feature drawn from the mix (seven draws every time).
int pick_terrain_feature(const terrain_mix_type *mix);

// Race filters of the wilderness: true when the race may appear.
bool race_fits_wild_town(int r_idx);
bool race_fits_wild_water(int r_idx);
bool race_fits_wild_grass(int r_idx);
bool race_fits_wild_wood(int r_idx);
bool race_fits_wild_swamp(int r_idx);
bool race_fits_wild_waste(int r_idx);
bool race_fits_dwelling_owner(int r_idx);
bool race_fits_dwelling_invader(int r_idx);

// One monster of the sector's terrain, awake and with its company, at
// spawn_level; nothing when the level is not in memory or the sector is
// (0, 0) kept apart by sector00separation.
void spawn_wild_monster(const worldpos *wpos);
// Reserves a w x h rectangle (CELL_XTRA on its grids) that touches no
// dwelling, crop field or earlier reservation: centred on (cx, cy) when that
// grid lies in rows 1..64 and columns 1..196, else at a random place. True
// with the corners set; false with all four outputs -1 when there is none.
bool find_free_rectangle(const worldpos *wpos, int *x1, int *y1, int *x2, int *y2, int w, int h,
                         int cx, int cy);
// A crop field at a random free place; food grows on its rows on the
// sector's first generation only.
void add_crop_field(const worldpos *wpos);
// A dwelling centred on (cx, cy), or at a random place for (-1, -1): a
// cottage, a house or a building, or near the towns a house for sale (found
// again by its door on later generations); its inhabitants and loot come on
// the sector's first generation only. Runs in quick mode and puts the
// caller's mode back.
void build_dwelling(const worldpos *wpos, int cx, int cy);
// Lays out the surface level of a wilderness sector whose grids are in
// memory; nothing when they are not.
void generate_wild_level(const worldpos *wpos);
