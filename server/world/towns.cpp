/*
 * Keeps the list of towns and the wild_grid sectors they stand on in step, and lights or darkens
 * whole surface levels by the hour. A new world goes through reset_world_grid first, which empties
 * the list and adds the start town; place_towns_and_dungeons can find sites only once the sectors
 * have been given real terrain, since it matches terrain exactly. Every town enters through
 * add_town, which writes the sector's terrain and level and builds the stores, so distance and
 * name lookups need nothing but the list. The dungeon sites are drawn after the towns because they
 * are measured against the finished list.
 */
#include "world/towns.h"

#include "core/calendar.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/player_texts.h"
#include "core/rand.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "object/object.h"
#include "world/worldpos.h"
#include "object/store.h"
#include "world/cave.h"
#include "world/level_util.h"
#include "world/world_tables.h"

#include <cstdlib>
#include <cstring>

town_site_type *town_list;
uint16_t town_count;


// The row number is the town's type. Row 1 is the start town that reset_world_grid adds, and
// place_towns_and_dungeons draws sites for rows 2 and up, so moving a row changes what existing
// type numbers mean.
const town_kind_type town_kind_table[TOWN_KINDS] = {
    {"Town", FEAT_GRASS, FEAT_GRASS, 90, TERRAIN_GRASS, {0, 0}, 1},
    {"Bree", FEAT_TREE, FEAT_GRASS, 98, TERRAIN_FOREST, {4, 30}, 1},
    {"Gondolin", FEAT_GRASS, FEAT_DIRT, 70, TERRAIN_GRASS, {2, 0}, 20},
    {"Minas Anor", FEAT_MOUNTAIN, FEAT_GRAVEL, 90, TERRAIN_MOUNTAIN, {16, 0}, 40},
    {"Lothlorien", FEAT_DEEP_WATER, FEAT_SHAL_WATER, 80, TERRAIN_RIVER, {3, 0}, 60},
    {"Khazad-dum", FEAT_MOUNTAIN, FEAT_CINDERS, 70, TERRAIN_MOUNTAIN, {3, 0}, 80},
};

// Upper bound of the distance search: sectors farther out than this, or a world without towns, get
// exactly 100.
static constexpr int MAX_SECTOR_LEVEL = 100;

static bool sector_on_grid(int x, int y)
{
    return x >= 0 && x < MAX_WILD_X && y >= 0 && y < MAX_WILD_Y;
}

void free_town_stores(town_site_type *t)
{
    if (!t->stores)
        return;
    // The byte counts handed back are worked out from stock_size and num_stores as they stand now,
    // so neither may change while the arrays live.
    for (int i = 0; i < t->num_stores; i++)
        if (t->stores[i].stock)
            mem_release(t->stores[i].stock,
                        (int32_t)(sizeof(object_type) * t->stores[i].stock_size));
    mem_release(t->stores, (int32_t)(sizeof(store_type) * t->num_stores));
    t->stores = nullptr;
}

void free_town_list()
{
    // The store pointers live inside the list, so the stores have to go before the list itself.
    for (int i = 0; i < town_count; i++)
        free_town_stores(&town_list[i]);
    if (town_list)
        mem_release(town_list, (int32_t)(sizeof(town_site_type) * town_count));
    town_list = nullptr;
    town_count = 0;
}

void reset_world_grid()
{
    // The town list is rebuilt from nothing: a new world's towns, or the
    // saved ones that the server state puts back.
    free_town_list();

    std::memset(wild_grid, 0, sizeof wild_grid);
    // The memset leaves terrain at 0, which is TERRAIN_LAKE, so the unset mark has to be written
    // sector by sector.
    for (int y = 0; y < MAX_WILD_Y; y++)
        for (int x = 0; x < MAX_WILD_X; x++)
            wild_grid[y][x].terrain = TERRAIN_UNSET;

    // The level rules read the start town's sector from here.
    world_options.town_x = cfg.town_x;
    world_options.town_y = cfg.town_y;
    // Comes after the clearing, because add_town writes the terrain and level of its sector into
    // the grid.
    add_town(cfg.town_y, cfg.town_x, cfg.town_base, 0, 1);
}

void add_town(int y, int x, int baselevel, int flags, int type)
{
    // The type later indexes town_kind_table and the coordinates index wild_grid, so both are
    // checked before anything is changed.
    if (!sector_on_grid(x, y) || type < 0 || type >= TOWN_KINDS) {
        server_log("add_town: refused town kind %d at (%d,%d): no such kind or sector\n", type, x,
                   y);
        return;
    }
    // The count is 16 bits wide; one more town at 65535 would wrap it to 0 and lose the whole
    // list.
    if (town_count == UINT16_MAX) {
        server_log("add_town: the town list is full\n");
        return;
    }
    int n = town_count;
    // The list grows by one into a new block. The entries are copied flat, so the stores pointers
    // move over with them and the stores themselves stay put, but a town_site_type pointer taken
    // before this call is stale afterwards.
    town_site_type *list = (town_site_type *)mem_allocate((int32_t)(sizeof(town_site_type) * (n + 1)));
    std::memset(list, 0, sizeof(town_site_type) * (n + 1));
    if (n)
        std::memcpy(list, town_list, sizeof(town_site_type) * n);
    if (town_list)
        mem_release(town_list, (int32_t)(sizeof(town_site_type) * n));
    town_list = list;

    town_site_type *t = &town_list[n];
    t->x = (int16_t)x;
    t->y = (int16_t)y;
    t->baselevel = (int16_t)baselevel;
    t->flags = (int16_t)flags;
    t->type = (int16_t)type;
    // Without store types loaded the town gets no stores, and the loop at the end does nothing.
    t->num_stores = (int16_t)(st_info ? store_type_count : 0);

    wild_grid[y][x].terrain = TERRAIN_TOWN;
    wild_grid[y][x].level = (uint16_t)baselevel;

    // The stores need the town counted to find it.
    town_count++;
    alloc_town_stores(n);
    // The stores pointer is tested on each round, so a town left without a store array is passed
    // over.
    for (int i = 0; i < town_list[n].num_stores && town_list[n].stores; i++) {
        init_store(&town_list[n].stores[i]);
        maintain_store(&town_list[n].stores[i]);
    }
}

int nearest_town_distance(int x, int y)
{
    // Distance is counted in sector steps: from (8,9) to a town at (5,5) it is 3 + 4 = 7. The
    // start value doubles as the cap.
    int d = MAX_SECTOR_LEVEL;
    for (int i = 0; i < town_count; i++) {
        int dd = std::abs(x - town_list[i].x) + std::abs(y - town_list[i].y);
        if (dd < d)
            d = dd;
    }
    return d;
}

int town_index_at(int x, int y)
{
    for (int i = 0; i < town_count; i++)
        if (town_list[i].x == x && town_list[i].y == y)
            return i;
    return -1;
}

const char *town_name_at(const worldpos *wpos)
{
    // Only the surface bears a town name; a position above or below the same sector yields the
    // empty string.
    if (!wpos || wpos->wz != 0)
        return "";
    int i = town_index_at(wpos->wx, wpos->wy);
    if (i < 0 || town_list[i].type < 0 || town_list[i].type >= TOWN_KINDS)
        return "";
    return town_kind_table[town_list[i].type].name;
}

// A depth-first walk with its own stack instead of recursion. It spreads through neighbours whose
// level is still 0 and stops at sectors with a level, while the starting sector is rewritten
// whatever it held. The static buffers are shared between calls, so it must not be entered twice
// at once.
void fill_town_distance(int x, int y)
{
    if (!sector_on_grid(x, y))
        return;
    // Each sector is entered at most once per call: two neighbouring towns of
    // level 0 would otherwise hand the walk back and forth for ever.
    static bool entered[MAX_WILD_Y][MAX_WILD_X];
    static int16_t stack_x[MAX_WILD_X * MAX_WILD_Y], stack_y[MAX_WILD_X * MAX_WILD_Y];
    std::memset(entered, 0, sizeof entered);
    int top = 0;
    stack_x[top] = (int16_t)x;
    stack_y[top] = (int16_t)y;
    top++;
    // Sectors are marked when pushed, not when popped. Each is therefore pushed at most once, and
    // a stack with one place per sector cannot overflow.
    entered[y][x] = true;
    static const int step_y[4] = {1, 0, -1, 0};
    static const int step_x[4] = {0, 1, 0, -1};
    while (top > 0) {
        top--;
        int cx = stack_x[top], cy = stack_y[top];
        wild_grid[cy][cx].level = (uint16_t)nearest_town_distance(cx, cy);
        // Pushed in reverse so that they are visited in the order
        // row below, column right, row above, column left.
        for (int k = 3; k >= 0; k--) {
            int nx = cx + step_x[k], ny = cy + step_y[k];
            if (!sector_on_grid(nx, ny) || entered[ny][nx] || wild_grid[ny][nx].level != 0)
                continue;
            entered[ny][nx] = true;
            stack_x[top] = (int16_t)nx;
            stack_y[top] = (int16_t)ny;
            top++;
        }
    }
}

bool dungeon_kind_belongs_to_town(int kind)
{
    // Row 0 is skipped. The empty places in the table hold 0, so kind 0 would count as belonging
    // to a town; the placing loop starts at 1.
    for (int k = 1; k < TOWN_KINDS; k++)
        if (town_kind_table[k].dungeons[0] == kind || town_kind_table[k].dungeons[1] == kind)
            return true;
    return false;
}

// The world rules take a dungeon kind's depth limits and flags from here.
static void copy_dungeon_rule(int kind)
{
    // A kind outside the tables leaves the rules as they were.
    world_dungeon_rule_type *r = &world_dungeon_rules[kind];
    if (!d_info || kind <= 0 || kind >= max_d_idx || kind >= WORLD_DUNGEON_KIND_COUNT)
        return;
    const dungeon_kind_type *d = &d_info[kind];
    r->min_level = (uint16_t)d->min_level;
    r->max_level = (uint16_t)d->max_level;
    r->flags1 = d->flags1;
    r->flags2 = d->flags2;
}

void place_kind_dungeon(const worldpos *wpos, int kind)
{
    // The rule is copied first because the tower flag read below comes from it.
    copy_dungeon_rule(kind);
    wild_sector_type *w = &wild_grid[wpos->wy][wpos->wx];
    adddungeon(wpos, 0, 0, 0, 0, nullptr, nullptr, false, kind);
    bool tower = (world_dungeon_rules[kind].flags1 & DF1_TOWER) != 0;
    // Success is judged by the sector: a tower shows up in w->tower, anything else in w->dungeon.
    if (!(tower ? w->tower : w->dungeon)) {
        server_log("Dungeon %d could not be added in %s.\n", kind, describe_worldpos(0, wpos));
        return;
    }
    // The staircase lands on rows 1 to 64 and columns 1 to 196, off row and column 0.
    int y = rand_int(64) + 1;
    int x = rand_int(196) + 1;
    if (tower) {
        set_level_up_y(wpos, (uint8_t)y);
        set_level_up_x(wpos, (uint8_t)x);
    } else {
        set_level_down_y(wpos, (uint8_t)y);
        set_level_down_x(wpos, (uint8_t)x);
    }
    server_log("Dungeon %d is generated in %s.\n", kind, describe_worldpos(0, wpos));
}

// A wilderness dungeon stays clear of every town and never shares a sector.
static bool dungeon_site_fits(int x, int y)
{
    for (int i = 0; i < town_count; i++)
        if (approx_distance(y, x, town_list[i].y, town_list[i].x) <= 2)
            return false;
    const wild_sector_type *w = &wild_grid[y][x];
    return !w->dungeon && !w->tower;
}

// A sector taken by a town has TERRAIN_TOWN and so fails the terrain test for later kinds; the
// distance test keeps the towns at least 8 apart.
static bool town_site_fits(int x, int y, int terrain)
{
    if (wild_grid[y][x].terrain != terrain)
        return false;
    for (int i = 0; i < town_count; i++)
        if (approx_distance(y, x, town_list[i].y, town_list[i].x) < 8)
            return false;
    return true;
}

void place_towns_and_dungeons()
{
    // Kinds 0 and 1 are left out: the start town of kind 1 is already in the list, and its
    // position counts in the distance test.
    for (int k = 2; k < TOWN_KINDS; k++) {
        const town_kind_type *tk = &town_kind_table[k];
        bool placed = false;
        for (int tries = 0; tries < TOWN_SITE_DRAWS; tries++) {
            int y = rand_int(64);
            int x = rand_int(64);
            // Most draws may miss on terrain alone, hence the large number of tries. Each draw
            // costs two random numbers, so the number of tries decides what later draws see.
            if (!town_site_fits(x, y, tk->terrain))
                continue;
            add_town(y, x, tk->baselevel, 0, k);
            placed = true;
            break;
        }
        if (!placed)
            server_log("No site for the town %s after %d draws; the world has no such town.\n",
                       tk->name, TOWN_SITE_DRAWS);
    }

    if (!d_info)
        return;
    for (int b = 1; b < max_d_idx; b++) {
        // Kinds without a name are empty table rows; those listed in town_kind_table are left to
        // their town and not scattered here.
        if (!d_info[b].name || dungeon_kind_belongs_to_town(b))
            continue;
        // Unlike a town, a kind that finds no site is dropped without a log line.
        for (int tries = 0; tries < DUNGEON_SITE_DRAWS; tries++) {
            int y = rand_int(64);
            int x = rand_int(64);
            if (!dungeon_site_fits(x, y))
                continue;
            worldpos wpos = {(int16_t)x, (int16_t)y, 0};
            place_kind_dungeon(&wpos, b);
            break;
        }
    }
}

void light_level(const worldpos *wpos)
{
    // Set before the lookup, so the flag follows the hour even when the level is not in memory.
    night_surface = false;
    level_cave cave = find_level_cave(wpos);
    if (!cave)
        return;
    // Every arrival on a surface level by day lights it all again: the rows
    // are run through a few grids a turn.
    for (int y = 0; y < MAX_HGT; y++) {
        grid_cell_type *row = cave[y];
#pragma GCC unroll 6
        for (int x = 0; x < MAX_WID; x++)
            row[x].info |= CELL_GLOW;
    }
}

void darken_level(const worldpos *wpos)
{
    night_surface = true;
    level_cave cave = find_level_cave(wpos);
    if (!cave)
        return;
    // Room grids keep their glow. The clearing is a full pass of its own: done together with the
    // entrances, it would darken again the grids to the right of and below an entrance just lit.
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            if (!(cave[y][x].info & CELL_ROOM))
                cave[y][x].info &= (uint16_t)~CELL_GLOW;
    // Store entrances stay lit at night, however many the level holds.
    for (int y = 0; y < MAX_HGT; y++) {
        for (int x = 0; x < MAX_WID; x++) {
            if (cave[y][x].feature != FEAT_STORE_ENTRANCE)
                continue;
            // The entrance and its eight neighbours are lit, clipped at the level's edges.
            for (int yy = y - 1; yy <= y + 1; yy++)
                for (int xx = x - 1; xx <= x + 1; xx++)
                    if (yy >= 0 && yy < MAX_HGT && xx >= 0 && xx < MAX_WID)
                        cave[yy][xx].info |= CELL_GLOW;
        }
    }
}

bool surface_daytime()
{
    int hour = game_time_part(960, turn);
    // Both ends count, which makes twelve hours of day and twelve of night.
    return hour >= 6 && hour <= 17;
}

void light_level_by_hour(const worldpos *wpos)
{
    if (surface_daytime())
        light_level(wpos);
    else
        darken_level(wpos);
}

bool town_sector_surface(const worldpos *wpos)
{
    // The bounds test stands before the grid lookup because it guards the two indexes.
    return wpos->wz == 0 && worldpos_in_world(wpos) &&
           wild_grid[wpos->wy][wpos->wx].terrain == TERRAIN_TOWN;
}
