// World positions and the wilderness grid: every level of the shared world is
// named by a worldpos, and every lookup of a level's sector, tower or dungeon,
// floor and grids starts here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct grid_cell_type;
// A level's grids: 66 row pointers, each to a row of 198 cells, addressed
// [y][x]; null while the level is not in memory.
typedef grid_cell_type **level_cave;

constexpr int MAX_WILD_X = 64;
constexpr int MAX_WILD_Y = 64;
// The middle sector of the world, where the start town lies.
constexpr int WILD_CENTRE_X = MAX_WILD_X / 2;
constexpr int WILD_CENTRE_Y = MAX_WILD_Y / 2;

// One level of the world: sector column wx, sector row wy, and wz 0 for the
// surface, above 0 for a tower floor, below 0 for a dungeon floor.
struct worldpos {
    int16_t wx;
    int16_t wy;
    int16_t wz;
};

inline bool operator==(const worldpos &a, const worldpos &b)
{
    return a.wx == b.wx && a.wy == b.wy && a.wz == b.wz;
}

// One number for a level, every coordinate kept whole: a key for the tables
// kept per level. On a little-endian machine the record's six bytes are
// that number already, read in two loads.
inline uint64_t worldpos_key(const worldpos &w)
{
    static_assert(sizeof(worldpos) == 6 && offsetof(worldpos, wy) == 2 && offsetof(worldpos, wz) == 4,
                  "a worldpos is its three coordinates side by side");
    if constexpr (std::endian::native == std::endian::little) {
        uint32_t low;
        uint16_t high;
        std::memcpy(&low, &w, sizeof low);
        std::memcpy(&high, (const char *)&w + 4, sizeof high);
        return (uint64_t)high << 32 | low;
    } else {
        return ((uint64_t)(uint16_t)w.wz << 32) | ((uint64_t)(uint16_t)w.wy << 16) | (uint16_t)w.wx;
    }
}

// Sector flags.
constexpr uint32_t WILD_OBJECTS_DONE = 0x01;
constexpr uint32_t WILD_MONSTERS_DONE = 0x02;
constexpr uint32_t WILD_HAS_TOWER = 0x08;
constexpr uint32_t WILD_HAS_DUNGEON = 0x10;
constexpr uint32_t WILD_TOWER_REMOVING = 0x20;
constexpr uint32_t WILD_DUNGEON_REMOVING = 0x40;

// Dungeon-kind flags of a tower or dungeon, named as in the dungeon data file.
constexpr uint32_t DF1_MAZE = 0x2;
constexpr uint32_t DF1_SMALLEST = 0x04;
constexpr uint32_t DF1_SMALL = 0x08;
constexpr uint32_t DF1_BIG = 0x10;
constexpr uint32_t DF1_NO_DOORS = 0x20;
constexpr uint32_t DF1_WATER_RIVER = 0x40;
constexpr uint32_t DF1_LAVA_RIVER = 0x80;
constexpr uint32_t DF1_WATER_RIVERS = 0x100;
constexpr uint32_t DF1_LAVA_RIVERS = 0x200;
constexpr uint32_t DF1_CAVE = 0x400;
constexpr uint32_t DF1_NO_UP = 0x1000;
constexpr uint32_t DF1_FORCE_DOWN = 0x8000;
constexpr uint32_t DF1_FORGET = 0x10000;
constexpr uint32_t DF1_SAND_VEIN = 0x40000;
constexpr uint32_t DF1_CIRCULAR_ROOMS = 0x80000;
constexpr uint32_t DF1_EMPTY = 0x100000;
constexpr uint32_t DF1_FLAT = 0x400000;
constexpr uint32_t DF1_TOWER = 0x800000;
constexpr uint32_t DF1_LIFE_LEVEL = 0x4000000;
constexpr uint32_t DF1_NO_RECALL = 0x40000000;
constexpr uint32_t DF1_NO_STREAMERS = 0x80000000u;
constexpr uint32_t DF2_RANDOM = 0x1;
constexpr uint32_t DF2_IRON = 0x2;
constexpr uint32_t DF2_HELL = 0x4;
constexpr uint32_t DF2_NO_RECALL_DOWN = 0x8;
constexpr uint32_t DF2_NO_MAGIC_MAP = 0x10;
constexpr uint32_t DF2_NO_DEATH = 0x80;
constexpr uint32_t DF2_IRONFIX1 = 0x100;
constexpr uint32_t DF2_IRONFIX2 = 0x200;
constexpr uint32_t DF2_IRONFIX3 = 0x400;
constexpr uint32_t DF2_IRONFIX4 = 0x800;
constexpr uint32_t DF2_IRONRND1 = 0x1000;
constexpr uint32_t DF2_IRONRND2 = 0x2000;
constexpr uint32_t DF2_IRONRND3 = 0x4000;
constexpr uint32_t DF2_IRONRND4 = 0x8000;
constexpr uint32_t DF2_NO_ENTRY_STAIR = 0x10000;
constexpr uint32_t DF2_NO_ENTRY_WOR = 0x20000;
constexpr uint32_t DF2_NO_ENTRY_PROB = 0x40000;
constexpr uint32_t DF2_NO_ENTRY_FLOAT = 0x80000;
constexpr uint32_t DF2_NO_EXIT_STAIR = 0x100000;
constexpr uint32_t DF2_NO_TRAVEL_UP = 0x1000000;
constexpr uint32_t DF2_NO_TRAVEL_DOWN = 0x2000000;
constexpr uint32_t DF2_DELETED = 0x80000000u;

// The depth of the last tower floor, Valinor; the depth below which the
// dungeon masters may ask to be paged when players arrive.
constexpr int VALINOR_DEPTH = 200;
constexpr int WATCHED_DEPTH = 165;
// The depth of the arena floor of the final enemy: no rooms, and his border guard.
constexpr int ARENA_DEPTH = 196;

// Level flags of a floor, chosen by the generator.
constexpr uint32_t LF_NO_WRAITH = 0x4;      // the wraith form ends here
constexpr uint32_t LF_NO_WANDERERS = 0x10;  // no random monster comes
constexpr uint32_t LF_NO_GENO = 0x40;
constexpr uint32_t LF_FORGET = 0x80;
constexpr uint32_t LF_NO_MAGIC_MAP = 0x100;
constexpr uint32_t LF_NO_DESTROY = 0x200;
constexpr uint32_t LF_NO_MAGIC = 0x400;
constexpr uint32_t LF_FINAL_ENEMY_CAME = 0x800;   // the final enemy has come here
constexpr uint32_t LF_IRON_MARK = 0x1000;
constexpr uint32_t LF_NO_BREEDING = 0x80000000u;  // breeders do not multiply here

// One floor of a tower or dungeon.
struct stack_floor_type {
    int32_t players;
    int32_t last_used;
    uint8_t down_x, down_y, up_x, up_y, arrive_x, arrive_y;
    uint32_t flags;
    uint8_t height;
    uint8_t width;
    level_cave cave;
};

// One tower or dungeon of a sector.
struct level_stack_type {
    uint16_t unused;        // always 0, kept in the server state
    uint16_t kind;          // dungeon kind, 0 for none
    uint16_t base_level;    // depth of the first floor
    uint32_t flags1;
    uint32_t flags2;
    uint8_t floor_count;
    char text_a[10];
    char text_b[10];
    stack_floor_type *floors;   // floor n is floors[n - 1]
};

// One wilderness sector.
struct wild_sector_type {
    uint16_t level;
    int16_t terrain;
    uint32_t flags;
    level_stack_type *tower;
    level_stack_type *dungeon;
    int16_t players;
    int32_t last_used;
    level_cave cave;
    uint8_t down_x, down_y, up_x, up_y, arrive_x, arrive_y;
    int32_t owner_id;
};

// Indexed [wy][wx].
extern wild_sector_type wild_grid[MAX_WILD_Y][MAX_WILD_X];

// Whether the sector of a position lies on the world grid.
inline bool worldpos_in_world(const worldpos *wpos)
{
    return wpos && wpos->wx >= 0 && wpos->wx < MAX_WILD_X && wpos->wy >= 0 && wpos->wy < MAX_WILD_Y;
}

// The level lookups below are defined here: the monster pass asks for them
// many times in every monster's turn, and the making of a level at nearly
// every grid it touches.

// The tower (wz above 0) or the dungeon (below 0) of the position's sector;
// null for the surface, a sector off the grid or one without it.
inline level_stack_type *find_level_stack(const worldpos *wpos)
{
    if (!worldpos_in_world(wpos))
        return nullptr;
    wild_sector_type *w = &wild_grid[wpos->wy][wpos->wx];
    if (wpos->wz > 0)
        return w->tower;
    if (wpos->wz < 0)
        return w->dungeon;
    return nullptr;
}

// Callers are meant to ask only for floors that exist; an impossible position
// still gets null rather than a read past the floor array.
inline stack_floor_type *find_stack_floor(const worldpos *wpos)
{
    level_stack_type *stack = find_level_stack(wpos);
    if (!stack || !stack->floors)
        return nullptr;
    int n = wpos->wz < 0 ? -(int)wpos->wz : (int)wpos->wz;
    if (n > stack->floor_count)
        return nullptr;
    return &stack->floors[n - 1];
}

// The level's grids; null while it is not in memory.
inline level_cave find_level_cave(const worldpos *wpos)
{
    if (!worldpos_in_world(wpos))
        return nullptr;
    if (wpos->wz == 0)
        return wild_grid[wpos->wy][wpos->wx].cave;
    stack_floor_type *floor = find_stack_floor(wpos);
    return floor ? floor->cave : nullptr;
}

// The level's depth: the sector's level on the surface, else counted from
// the stack's first floor; 0 off the world.
inline int worldpos_depth(const worldpos *wpos)
{
    if (!worldpos_in_world(wpos))
        return 0;
    if (wpos->wz == 0)
        return wild_grid[wpos->wy][wpos->wx].level;
    level_stack_type *stack = find_level_stack(wpos);
    if (!stack)
        return 0;
    if (wpos->wz > 0)
        return stack->base_level + wpos->wz - 1;
    return stack->base_level - wpos->wz - 1;
}

void copy_worldpos(worldpos *dest, const worldpos *src);

void set_level_down_x(const worldpos *wpos, uint8_t value);
void set_level_down_y(const worldpos *wpos, uint8_t value);
void set_level_up_x(const worldpos *wpos, uint8_t value);
void set_level_up_y(const worldpos *wpos, uint8_t value);
void set_level_arrive_x(const worldpos *wpos, uint8_t value);
void set_level_arrive_y(const worldpos *wpos, uint8_t value);
uint8_t level_down_x(const worldpos *wpos);
uint8_t level_down_y(const worldpos *wpos);
uint8_t level_up_x(const worldpos *wpos);
uint8_t level_up_y(const worldpos *wpos);
uint8_t level_arrive_x(const worldpos *wpos);
uint8_t level_arrive_y(const worldpos *wpos);

// Mode bit 0 set: the question is asked for a staircase.
bool can_go_up_from(const worldpos *wpos, int mode);
bool can_go_down_from(const worldpos *wpos, int mode);
bool level_has_up(const worldpos *wpos);
bool level_has_down(const worldpos *wpos);
