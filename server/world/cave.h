// Level storage: the grids of a level in memory, their allocation and
// release, the rule of which grids may be overwritten, and the making and
// removal of towers and dungeons.
#pragma once

#include "core/coverage.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstdint>
#include <type_traits>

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

// A grid's feature as its readers see it: a number. Only set_grid_feature
// (and the whole-grid writers beside it) may write it, since each write must
// also reach the level's sight bitmap: any other write fails to compile.
class grid_feature_byte {
    uint8_t value;
    friend void set_grid_feature(level_cave cave, int y, int x, int feat);
    friend void set_all_grid_features(level_cave cave, int feat);
    friend void set_grid_row_features(level_cave cave, int y, int x0, int n, const uint8_t *feats);

public:
    constexpr operator uint8_t() const { return value; }
    grid_feature_byte &operator=(const grid_feature_byte &) = delete;
};

// One grid of a level, in 16 bytes: the small fields first, packed without
// holes, so the monster pass and the sight lines read more grids a line.
// A whole grid is never assigned (its feature would miss the bitmap): see
// clear_grid and copy_grid.
struct grid_cell_type {
    uint16_t info;
    grid_feature_byte feature;
    uint8_t effect;                 // lasting area effect covering it, 0 for none
    int16_t first_object;           // first object lying here, 0 for none
    int16_t occupant;               // monster index, or minus a player index
    grid_special_type *specials;    // facts hung on the grid
};
static_assert(sizeof(grid_cell_type) == 16, "a grid stays 16 bytes");
static_assert(std::is_trivially_copyable_v<grid_cell_type>, "a grid is copied as bytes");

// A level's block: the row table, the sight bitmap, then the grids. The
// bitmap has one bit a grid, set where its feature lets sight pass, in rows
// of SIGHT_ROW_WORDS words: a level's whole bitmap (2 KiB) shares the row
// table's page and stays in the nearest cache while the sight lines of a
// monster pass are walked.
constexpr int SIGHT_ROW_WORDS = (MAX_WID + 63) / 64;
constexpr int32_t CAVE_TABLE_BYTES = (int32_t)(MAX_HGT * sizeof(grid_cell_type *));
constexpr int32_t CAVE_SIGHT_BYTES = (int32_t)(MAX_HGT * SIGHT_ROW_WORDS * sizeof(uint64_t));
constexpr int32_t CAVE_CELLS_OFFSET = CAVE_TABLE_BYTES + CAVE_SIGHT_BYTES;
constexpr int32_t CAVE_BLOCK_BYTES =
    CAVE_CELLS_OFFSET + (int32_t)(MAX_HGT * MAX_WID * sizeof(grid_cell_type));
static_assert(CAVE_TABLE_BYTES % alignof(uint64_t) == 0, "the bitmap stays aligned");
static_assert(CAVE_CELLS_OFFSET % alignof(grid_cell_type) == 0, "rows must stay aligned");

inline uint64_t *level_sight_bits(level_cave cave)
{
    return (uint64_t *)((char *)cave + CAVE_TABLE_BYTES);
}

// The grid, which must lie on the level, found from the level's block
// without reading its row table.
inline grid_cell_type *level_grid(level_cave cave, int y, int x)
{
    return (grid_cell_type *)((char *)cave + CAVE_CELLS_OFFSET) + y * MAX_WID + x;
}

// Whether the grid, which must lie on the level, lets sight pass: its
// feature's FF_FLOOR, read from the bitmap.
NO_COVERAGE inline bool grid_lets_sight_pass(level_cave cave, int y, int x)
{
    return (level_sight_bits(cave)[y * SIGHT_ROW_WORDS + (x >> 6)] >> (x & 63)) & 1;
}

// Gives the grid, which must lie on the level, the feature (its low byte,
// as a grid holds it) and its bit of the sight bitmap. Every grid of every
// level made passes here (see core/coverage.h).
NO_COVERAGE inline void set_grid_feature(level_cave cave, int y, int x, int feat)
{
    grid_cell_type *c = &cave[y][x];
    c->feature.value = (uint8_t)feat;
    uint64_t bit = 1ull << (x & 63);
    uint64_t &word = level_sight_bits(cave)[y * SIGHT_ROW_WORDS + (x >> 6)];
    if (feature_lets_sight_pass(c->feature))
        word |= bit;
    else
        word &= ~bit;
}

// Resets the grid, which must lie on the level, to a zeroed one (feature 0,
// no specials: the caller has released them).
void clear_grid(level_cave cave, int y, int x);
// Gives the grid, which must lie on the level, every field of `from`.
void copy_grid(level_cave cave, int y, int x, const grid_cell_type &from);
// Every grid of the level at once, as clear_grid and set_grid_feature do one
// by one: zeroed (the caller has released the specials), or given the
// feature with its sight bits, the other fields kept.
void clear_all_grids(level_cave cave);
void set_all_grid_features(level_cave cave, int feat);
// Gives the n grids of row y from column x0 on, which must lie on the level,
// the features feats[0] to feats[n - 1] with their sight bits, as n calls of
// set_grid_feature would.
void set_grid_row_features(level_cave cave, int y, int x0, int n, const uint8_t *feats);
// Builds the level's sight bitmap again from its features: after the
// feature flags changed (the terrain table was loaded).
void refresh_level_sight(level_cave cave);
// The same for every level in memory.
void refresh_all_level_sight();

bool grid_is_replaceable(level_cave cave, int y, int x);

// Gives the level its zeroed grids; nothing when the level does not exist or
// is already in memory.
void alloc_level_cave(const worldpos *wpos);
// Takes the level out of memory: a floor's monsters and objects go with it,
// the surface first stores its guild halls. Counts and stamps stay.
void free_level_cave(const worldpos *wpos);
// How many levels alloc_level_cave put in memory that free_level_cave has
// not taken out.
extern int32_t level_caves_in_memory;
// Moves on whenever alloc_level_cave or free_level_cave puts a level's grids
// in memory or takes them out: while it stays the same, what find_level_cave
// gave for a level is still what it gives.
extern uint64_t level_cave_changes;

void adddungeon(const worldpos *wpos, int base_level, int floor_count, uint32_t flags1,
                uint32_t flags2, const char *text_a, const char *text_b, bool tower, int kind);
void remove_level_stack(const worldpos *wpos, bool tower);
// Takes every level of the world out of memory, surfaces and the floors of
// every dungeon and tower with their stacks, whoever is counted on them (a
// world that is being thrown away: tests, and the fuzz target of the state file).
void free_all_levels();
