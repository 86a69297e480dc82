// Level generation: the frame of a dungeon or tower floor (size, level
// flags, fill, rooms, tunnels, veins, rivers, stairs, streamers, monsters and
// things), and the hand-off of surface sectors to the town and wilderness
// builders. The sub-generators (rooms, tunnels, mazes, allocation) reach the
// floor being built through gen_scratch.
#pragma once

#include "core/rand.h"
#include "data/info_terrain.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstdint>

// Set while a dungeon or tower floor is being built: grid changes are then
// not shown to players.
extern bool generating_level;
// 0 while any level is being generated (and at a new world's start), 1
// otherwise; the list-full log lines are kept quiet while it is 0.
extern uint8_t generation_idle;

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

// Grids x0 to x1 of row y.
struct gen_run {
    uint8_t y, x0, x1;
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
    // The kind's fill features by feature (gen_kind_fill_feature), worked
    // out once the kind is known.
    bool fill_known;
    uint8_t fill_feature[WORLD_FEATURE_COUNT];
    // The largest open area (grid index y * MAX_WID + x marked 1), filled just
    // before the staircases; null until then. Stairs and the arrival spot are
    // kept inside it, so every way in and out of a floor meets.
    uint8_t *main_area;
    // The same grids as runs along the rows, in the order of the rows: row,
    // first and last column. Set with main_area.
    const gen_run *main_runs;
    int32_t main_run_count;
    // The staircase map of level_alloc agrees with the grids: set at the
    // floor's first staircase, cleared once its staircases are placed, as the
    // grids change after that.
    bool stairs_mapped;
    // The floor being built and its grids, which stay put while it is
    // built; null grids for a scratch without a floor.
    worldpos wpos;
    level_cave cave;
};

extern generation_scratch_type *gen_scratch;

// The level's grids, null while it is not in memory: the floor being built
// answers without a lookup. In line: the builders ask at every grid.
inline level_cave gen_level_cave(const worldpos *wpos)
{
    if (gen_scratch && gen_scratch->cave && wpos && gen_scratch->wpos == *wpos)
        return gen_scratch->cave;
    return find_level_cave(wpos);
}

extern int16_t floor_feature_mix[100];
extern int16_t fill_feature_mix[100];
extern uint8_t outer_wall_feature;
extern uint8_t inner_wall_feature;
extern int32_t dungeon_store_timer;
extern int32_t dungeon_store2_timer;

// Fills the level's grids (already in memory); Ind is the arriving player,
// 0 for none.
void generate_cave(const worldpos *wpos, int Ind);

// The features of `count` grids of a fill of one lattice, in turn: each
// grid's roll of the 100 entries of `mix`, the rolls those of
// shared_draws(100) (the digits, base 100 and lowest first, of one draw,
// taken in turn), no draw at all for a mix of one feature. `out` holds
// count rounded up to a multiple of four.
void roll_fill_features(const int16_t *mix, int count, uint8_t *out);
// A draw from the fill mix: the rock of the floor being built. In line: the
// caverns draw it at most of their grids.
inline int random_fill_feature() { return fill_feature_mix[rand_int(100)]; }

// The terrain flags of a feature: the feature table's once it is loaded.
// In line: the generation asks it at nearly every grid it touches.
inline uint32_t gen_feature_flags(int feat)
{
    if (feat < 0 || feat >= WORLD_FEATURE_COUNT)
        return 0;
    if (f_info)
        return f_info[feat].flags;
    return world_feature_flags[feat];
}
inline bool gen_feat_is(int feat, uint32_t flag) { return (gen_feature_flags(feat) & flag) != 0; }
// A feature that placement must not cover: permanent rock, and the
// staircases, gates and shop entrances the feature table protects.
inline bool gen_feat_is_fixed(int feat) { return gen_feat_is(feat, FF_PERMANENT | FF_PROTECTED); }
// One of the dungeon kind's three fill features (the wall rock a tunnel digs),
// looked up in the kind.
bool gen_kind_fill_feature(int feat);
// The same, read from the floor's own table once it is made. In line: the
// tunnels and veins ask it at every grid they try.
inline bool gen_is_fill_feature(int feat)
{
    if (gen_scratch && gen_scratch->fill_known && feat >= 0 && feat < WORLD_FEATURE_COUNT)
        return gen_scratch->fill_feature[feat] != 0;
    return gen_kind_fill_feature(feat);
}
// The grid lies inside the grid array's inner part (rows 1 to 64, columns 1
// to 196), where generation may write.
inline bool gen_in_array(int y, int x) { return y >= 1 && y <= 64 && x >= 1 && x <= 196; }
// cave_set_feat for the builders: on the floor being built, while no
// player can see it, a feature other than a glyph (which has rules of its
// own) is laid straight.
inline void gen_cave_set_feat(const worldpos *wpos, int y, int x, int feat)
{
    if (generating_level && feat != FEAT_GLYPH && gen_scratch && gen_scratch->cave && wpos &&
        gen_scratch->wpos == *wpos) {
        if (y >= 1 && y <= MAX_HGT - 2 && x >= 1 && x <= MAX_WID - 2 && feat >= 0 &&
            feat < WORLD_FEATURE_COUNT)
            set_grid_feature(gen_scratch->cave, y, x, feat);
        return;
    }
    cave_set_feat(wpos, y, x, feat);
}
// Whether a draw of the floor mix laid on a grid of `wpos` inside the floor's
// border goes straight to the grid, as gen_cave_set_feat lays it: the floor
// being built, a mix without a glyph or a feature outside the table.
inline bool gen_floor_mix_straight(const worldpos *wpos)
{
    if (!generating_level || !gen_scratch || !gen_scratch->cave || !wpos ||
        !(gen_scratch->wpos == *wpos))
        return false;
    for (int16_t f : floor_feature_mix)
        if (f < 0 || f >= WORLD_FEATURE_COUNT || f == FEAT_GLYPH)
            return false;
    return true;
}
// The grid lies inside the level's own border: on the floor being built its
// inner part (rows 1 to height - 2, columns 1 to width - 2), where the
// builders lay features, monsters, objects and traps; elsewhere the grid
// array's inner part. In line: the builders ask at every grid.
inline bool gen_in_level(int y, int x)
{
    if (!gen_scratch)
        return gen_in_array(y, x);
    return y >= 1 && x >= 1 && y <= gen_scratch->height - 2 && x <= gen_scratch->width - 2;
}
// The same grids as a rectangle: rows y_lo to y_hi, columns x_lo to x_hi.
struct gen_rect {
    int y_lo, y_hi, x_lo, x_hi;
};
inline gen_rect gen_level_rect()
{
    if (!gen_scratch)
        return {1, 64, 1, 196};
    return {1, gen_scratch->height - 2, 1, gen_scratch->width - 2};
}
// The grid lies on the floor being built, its border included (a room beside
// the border takes it for its wall and marks it as its own); elsewhere on the
// grid array. What lies past a small floor's border is no part of it.
inline bool gen_in_floor(int y, int x)
{
    if (!gen_scratch)
        return in_cave(y, x);
    return y >= 0 && x >= 0 && y < gen_scratch->height && x < gen_scratch->width &&
           in_cave(y, x);
}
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
