// The towns of the world and the world grid around them: the town list and
// the fixed table of town kinds, the sector terrain types, the seed of the
// world layout, the clearing of the grid with its start town, the sector
// levels (distance to the nearest town), the placing of a new world's towns
// and dungeons, and the day and night lighting of whole surface levels.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

struct store_type;

struct town_site_type {
    int16_t x;          // sector column
    int16_t y;          // sector row
    int16_t baselevel;  // also the level of its sector
    int16_t flags;
    int16_t num_stores; // one store per store type
    store_type *stores;
    int16_t type;       // index into town_kind_table
};

// Exactly town_count entries; towns are only ever appended.
extern town_site_type *town_list;
extern uint16_t town_count;

constexpr int TOWN_KINDS = 6;

struct town_kind_type {
    const char *name;
    int16_t feat1;          // ground features of the town level
    int16_t feat2;
    int16_t feat1_chance;   // percent of ground grids that get feat1
    int16_t terrain;        // the sector terrain a town of this kind stands on
    int16_t dungeons[2];    // dungeon kinds that belong to the kind, 0 for none
    int16_t baselevel;
};
extern const town_kind_type town_kind_table[TOWN_KINDS];

// Sector terrain types (wild_sector_type::terrain). 4, 5, 6 and 16 occur only
// while a new world's terrain grows.
constexpr int16_t TERRAIN_LAKE = 0;
constexpr int16_t TERRAIN_GRASS = 1;
constexpr int16_t TERRAIN_FOREST = 2;
constexpr int16_t TERRAIN_VOLCANO = 3;
constexpr int16_t TERRAIN_WASTE = 7;
constexpr int16_t TERRAIN_UNSET = 8;
constexpr int16_t TERRAIN_PENDING = 9;
constexpr int16_t TERRAIN_TOWN = 10;
constexpr int16_t TERRAIN_OCEAN = 11;
constexpr int16_t TERRAIN_RIVER = 12;
constexpr int16_t TERRAIN_COAST = 13;
constexpr int16_t TERRAIN_MOUNTAIN = 14;
constexpr int16_t TERRAIN_DENSE_FOREST = 15;
constexpr int16_t TERRAIN_SWAMP = 20;

struct worldpos;
// Whether the level is the surface of a town sector, whose border grids
// belong to the town.
bool town_sector_surface(const worldpos *wpos);

// The seed from which a world's terrain and town layouts follow; saved with
// the server state.
extern uint32_t world_seed;

// Draws before a town kind is given up because no sector of its terrain lies
// far enough from the other towns.
constexpr int TOWN_SITE_DRAWS = 20000;
// Draws per dungeon kind before it is left unplaced.
constexpr int DUNGEON_SITE_DRAWS = 101;

// Releases the stores of one town (its stock and the store records).
void free_town_stores(town_site_type *t);
// Lets every town go with its stores and their stock; the list is empty.
void free_town_list();
// Clears the grid (every sector unset) and adds the start town, kind 1, at
// the configured sector with the configured base level.
void reset_world_grid();
// Appends a town and gives its sector the town terrain and level.
void add_town(int y, int x, int baselevel, int flags, int type);
// Stores the distance to the nearest town (at most 100) as the level of the
// sector and of every reachable sector still at level 0.
void fill_town_distance(int x, int y);
// Town kinds 2 to 5 and the wilderness dungeons of a new world.
void place_towns_and_dungeons();
// The smallest Manhattan distance from the sector to a town, at most 100.
int nearest_town_distance(int x, int y);
// Index of the town standing on the sector, -1 for none.
int town_index_at(int x, int y);
// The name of the town kind standing in a town sector; empty when none.
const char *town_name_at(const worldpos *wpos);
// True when one of town kinds 1 to 5 lists the dungeon kind as its own.
bool dungeon_kind_belongs_to_town(int kind);
// Adds a wilderness dungeon or tower of the kind to the sector with its
// surface staircase, and logs it.
void place_kind_dungeon(const worldpos *wpos, int kind);

// Whole-level lighting of a surface level by day and by night.
void light_level(const worldpos *wpos);
void darken_level(const worldpos *wpos);
// Lights or darkens the level by the hour of the game clock.
void light_level_by_hour(const worldpos *wpos);
// True from hour 6 to 17 inclusive.
bool surface_daytime();
