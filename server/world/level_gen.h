// Level generation: the frame of a dungeon or tower floor (size, level
// flags, fill, rooms, tunnels, veins, rivers, stairs, streamers, monsters and
// things), and the hand-off of surface sectors to the town and wilderness
// builders. The sub-generators (rooms, tunnels, mazes, allocation) reach the
// floor being built through gen_scratch.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// Set while a dungeon or tower floor is being built: grid changes are then
// not shown to players.
extern bool generating_level;
// 0 while any level is being generated (and at a new world's start), 1
// otherwise; the list-full log lines are kept quiet while it is 0.
extern uint8_t generation_idle;

// Dungeon-kind flags the generator reads, as named in the dungeon data file.
constexpr uint32_t DF1_MAZE = 0x2;
constexpr uint32_t DF1_NO_DOORS = 0x20;
constexpr uint32_t DF1_WATER_RIVER = 0x40;
constexpr uint32_t DF1_LAVA_RIVER = 0x80;
constexpr uint32_t DF1_WATER_RIVERS = 0x100;
constexpr uint32_t DF1_LAVA_RIVERS = 0x200;
constexpr uint32_t DF1_CAVE = 0x400;
constexpr uint32_t DF1_FORGET = 0x10000;
constexpr uint32_t DF1_SAND_VEIN = 0x40000;
constexpr uint32_t DF1_CIRCULAR_ROOMS = 0x80000;
constexpr uint32_t DF1_EMPTY = 0x100000;
constexpr uint32_t DF1_FLAT = 0x400000;
constexpr uint32_t DF1_LIFE_LEVEL = 0x4000000;
constexpr uint32_t DF1_NO_STREAMERS = 0x80000000u;
constexpr uint32_t DF2_NO_MAGIC_MAP = 0x10;
constexpr uint32_t DF2_IRONFIX1 = 0x100;
constexpr uint32_t DF2_IRONFIX3 = 0x400;
constexpr uint32_t DF2_IRONFIX4 = 0x800;
constexpr uint32_t DF2_IRONRND2 = 0x2000;
constexpr uint32_t DF2_IRONRND3 = 0x4000;
constexpr uint32_t DF2_IRONRND4 = 0x8000;

// Terrain features the generator uses by number.
constexpr int FEAT_GEN_FLOOR = 1;
constexpr int FEAT_GEN_FOUNTAIN = 2;
constexpr int FEAT_GEN_GLYPH = 3;
constexpr int FEAT_GEN_OPEN_DOOR = 4;
constexpr int FEAT_GEN_BROKEN_DOOR = 5;
constexpr int FEAT_GEN_LESS = 6;
constexpr int FEAT_GEN_MORE = 7;
constexpr int FEAT_GEN_DRY_FOUNTAIN = 15;
constexpr int FEAT_GEN_DOOR_HEAD = 32;
constexpr int FEAT_GEN_SECRET = 48;
constexpr int FEAT_GEN_RUBBLE = 49;
constexpr int FEAT_GEN_MAGMA = 50;
constexpr int FEAT_GEN_QUARTZ = 51;
constexpr int FEAT_GEN_GRANITE = 56;
constexpr int FEAT_GEN_WALL_INNER = 57;
constexpr int FEAT_GEN_WALL_OUTER = 58;
constexpr int FEAT_GEN_WALL_SOLID = 59;
constexpr int FEAT_GEN_PERM_MAZE = 61;
constexpr int FEAT_GEN_PERM_INNER = 62;
constexpr int FEAT_GEN_PERM_SOLID = 63;
constexpr int FEAT_GEN_SHOP = 74;
constexpr int FEAT_GEN_SHAL_WATER = 84;
constexpr int FEAT_GEN_SHAL_LAVA = 85;
constexpr int FEAT_GEN_DEEP_LAVA = 86;
constexpr int FEAT_GEN_SAND = 98;
constexpr int FEAT_GEN_GATE = 160;
constexpr int FEAT_GEN_WAY_MORE = 179;
constexpr int FEAT_GEN_WAY_LESS = 180;
constexpr int FEAT_GEN_DEEP_WATER = 187;
constexpr int FEAT_GEN_TOADSTOOL = 202;

// Terrain flag bits the generator tests (the feature data file's own bits).
constexpr uint32_t GEN_NO_WALK = 0x1;
constexpr uint32_t GEN_FLOOR = 0x10;
constexpr uint32_t GEN_WALL = 0x20;
constexpr uint32_t GEN_PERMANENT = 0x40;
constexpr uint32_t GEN_DOOR = 0x1000;
constexpr uint32_t GEN_TUNNELABLE = 0x8000;
constexpr uint32_t GEN_PROTECTED = 0x10000000;

constexpr int GEN_MAX_ROOMS = 100;
constexpr int GEN_MAX_DOORS = 400;
constexpr int GEN_MAX_WALLS = 1000;
constexpr int GEN_MAX_TUNNELS = 1800;
constexpr int GEN_BLOCK_ROWS = 6;
constexpr int GEN_BLOCK_COLS = 18;
constexpr int GEN_BLOCK_SIZE = 11;

// The attempts one level may take before the generator keeps what it has.
constexpr int GEN_MAX_ATTEMPTS = 50;

struct gen_coord {
    uint8_t y;
    uint8_t x;
};

struct stack_floor_type;

// What one call of generate_cave knows about the floor it is building.
struct generation_scratch_type {
    int32_t room_count;
    gen_coord room_centres[GEN_MAX_ROOMS];
    int32_t door_count;
    gen_coord door_grids[GEN_MAX_DOORS];
    int32_t wall_count;
    gen_coord wall_grids[GEN_MAX_WALLS];
    int32_t tunnel_count;
    gen_coord tunnel_grids[GEN_MAX_TUNNELS];
    int32_t block_rows;
    int32_t block_cols;
    uint8_t block_used[GEN_BLOCK_ROWS][GEN_BLOCK_COLS];
    uint8_t crowded;
    uint8_t watery;
    uint8_t vault_protected;
    stack_floor_type *floor;
    int32_t size_percent;

    // What the sub-generators read of the floor being built.
    int32_t height;
    int32_t width;
    int32_t depth;
    int32_t kind;           // dungeon kind, 0 for none
    uint32_t flags1;        // the tower's or dungeon's flags
    uint32_t flags2;
    bool destroyed;
    bool cave_level;
    // The largest open area (grid index y * MAX_WID + x marked 1), filled just
    // before the staircases; null until then. Stairs and the arrival spot are
    // kept inside it, so every way in and out of a floor meets.
    uint8_t *main_area;
};

extern generation_scratch_type *gen_scratch;

extern int16_t floor_feature_mix[100];
extern int16_t fill_feature_mix[100];
extern uint8_t outer_wall_feature;
extern uint8_t inner_wall_feature;
extern int32_t dungeon_store_timer;
extern int32_t dungeon_store2_timer;

// Fills the level's grids (already in memory); Ind is the arriving player,
// 0 for none.
void generate_cave(const worldpos *wpos, int Ind);

// The terrain flags of a feature: the feature table's once it is loaded.
uint32_t gen_feature_flags(int feat);
inline bool gen_feat_is(int feat, uint32_t flag) { return (gen_feature_flags(feat) & flag) != 0; }
// A feature that placement must not cover: permanent rock, and the
// staircases, gates and shop entrances the feature table protects.
inline bool gen_feat_is_fixed(int feat) { return gen_feat_is(feat, GEN_PERMANENT | GEN_PROTECTED); }
// One of the dungeon kind's three fill features (the wall rock a tunnel digs).
bool gen_is_fill_feature(int feat);
// The grid lies inside the grid array's inner part (rows 1 to 64, columns 1
// to 196), where generation may write.
inline bool gen_in_array(int y, int x) { return y >= 1 && y <= 64 && x >= 1 && x <= 196; }
// The grid lies inside the level's own border.
bool gen_in_level(int y, int x);
// The arriving player's winner mark, passed on to object placement.
bool gen_player_is_winner(int Ind);
// Inside the largest open area of the floor being built (any grid while that
// area is not yet marked).
inline bool gen_grid_in_main_area(int y, int x)
{
    if (!gen_scratch || !gen_scratch->main_area)
        return true;
    if (y < 0 || x < 0 || y >= 66 || x >= 198)
        return false;
    return gen_scratch->main_area[y * 198 + x] != 0;
}
