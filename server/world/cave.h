// Level storage: the grids of a level in memory, their allocation and
// release, the rule of which grids may be overwritten, and the making and
// removal of towers and dungeons.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

constexpr int MAX_HGT = 66;
constexpr int MAX_WID = 198;

// Whether (y, x) lies inside a level's grid array, its border rows and
// columns included: the check before any grid is read by its coordinates.
inline bool in_cave(int y, int x)
{
    return y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID;
}

// Bits of grid_cell_type.info.
constexpr uint16_t CELL_MARK = 0x01;
constexpr uint16_t CELL_GLOW = 0x02;
constexpr uint16_t CELL_VAULT = 0x04;
constexpr uint16_t CELL_ROOM = 0x08;
constexpr uint16_t CELL_LIT = 0x10;
constexpr uint16_t CELL_TEMP = 0x40;
constexpr uint16_t CELL_XTRA = 0x80;
constexpr uint16_t CELL_NO_PK = 0x0100;
constexpr uint16_t CELL_JAIL = 0x0200;          // a jail: no recall, no wraith form
constexpr uint16_t CELL_NIGHT = 0x0400;         // darkened by the night on the surface
constexpr uint16_t CELL_PERMANENT_VAULT = 0x0800;
constexpr uint16_t CELL_NO_MONSTER = 0x1000;      // no monster is placed here

struct grid_special_type;

// One grid of a level, in 16 bytes: the small fields first, packed without
// holes, so the monster pass and the sight lines read more grids a line.
struct grid_cell_type {
    uint16_t info;
    uint8_t feature;
    uint8_t effect;                 // lasting area effect covering it, 0 for none
    int16_t first_object;           // first object lying here, 0 for none
    int16_t occupant;               // monster index, or minus a player index
    grid_special_type *specials;    // facts hung on the grid
};
static_assert(sizeof(grid_cell_type) == 16, "a grid stays 16 bytes");

bool grid_is_replaceable(level_cave cave, int y, int x);

// Gives the level its zeroed grids; nothing when the level does not exist or
// is already in memory.
void alloc_level_cave(const worldpos *wpos);
// Takes the level out of memory: a floor's monsters and objects go with it,
// the surface first stores its guild halls. Counts and stamps stay.
void free_level_cave(const worldpos *wpos);

void adddungeon(const worldpos *wpos, int base_level, int floor_count, uint32_t flags1,
                uint32_t flags2, const char *text_a, const char *text_b, bool tower, int kind);
void remove_level_stack(const worldpos *wpos, bool tower);
// Takes every level of the world out of memory, surfaces and the floors of
// every dungeon and tower with their stacks, whoever is counted on them (a
// world that is being thrown away: tests, and the fuzz target of the state file).
void free_all_levels();
