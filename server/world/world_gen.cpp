/*
 * Paints the terrain of a new world into wild_grid in a fixed sequence, each step taking its
 * sectors from what the earlier ones left: grass out of unset sectors, water around it, then
 * mountains, rivers, forests, lakes and waste in the grass. Picking, growing and flooding share
 * that one grid and draw under a generator seeded with world_seed, so a draw added, dropped or
 * moved can change the rest of the world that a seed gives. The later functions work on a finished
 * world, where they lay levels out anew, remove a town, place dungeons or mark a player's map.
 */
#include "world/world_gen.h"

#include "core/log.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "core/memory.h"
#include "object/house.h"
#include "object/object.h"
#include "object/store.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/house_shape.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/wilderness.h"
#include "world/worldpos.h"

#include <cstdlib>
#include <cstring>

// Water bands of the growth; none of them remains afterwards.
static constexpr int16_t WATER_NEAR = 4;
static constexpr int16_t WATER_SECOND = 5;
static constexpr int16_t WATER_FAR = 6;
static constexpr int16_t WATER_MARK = 16;

// One region's growth may make this many steps before it is cut short.
static constexpr long GROW_REGION_MAX_CALLS = 2000000;
static long grow_calls_left;
static bool grow_bound_logged;

static bool on_grid(int y, int x)
{
    return y >= 0 && y < MAX_WILD_Y && x >= 0 && x < MAX_WILD_X;
}

static int16_t &terrain_at(int y, int x)
{
    return wild_grid[y][x].terrain;
}

// A sector takes its new type only after its neighbours have been walked. Until then it still
// counts as old_type, so the walk can come back to it with a smaller budget. The budget ends the
// recursion, but one sector may be entered many times, which is why grow_calls_left limits the
// work as well.
static void grow_step(int y, int x, int new_type, int old_type, int budget)
{
    if (!on_grid(y, x) || terrain_at(y, x) != old_type)
        return;
    if (grow_calls_left <= 0) {
        if (!grow_bound_logged)
            server_log("World terrain: a region stopped growing after %ld steps\n",
                       GROW_REGION_MAX_CALLS);
        grow_bound_logged = true;
        // Only further spreading stops here: the calls already under way still write their own
        // sectors as they unwind.
        return;
    }
    grow_calls_left--;
    // One draw settles all four directions, a bit for each: 5 goes left (1) and then up (4). It is
    // made at budget 0 too, where nothing uses it, and so is part of the seed's sequence.
    int r = rand_int(15);
    if (budget > 0) {
        if (r & 1)
            grow_step(y, x - 1, new_type, old_type, budget - 1);
        if (r & 2)
            grow_step(y, x + 1, new_type, old_type, budget - 1);
        if (r & 4)
            grow_step(y - 1, x, new_type, old_type, budget - 1);
        if (r & 8)
            grow_step(y + 1, x, new_type, old_type, budget - 1);
    }
    // The variant is drawn for each sector and not handed on to the neighbours, which still get
    // new_type. Swamps therefore lie scattered in a lake and volcanoes among mountains.
    int t = new_type;
    if (rand_int(7) == 0) {
        if (t == TERRAIN_LAKE)
            t = TERRAIN_SWAMP;
        else if (t == TERRAIN_MOUNTAIN)
            t = TERRAIN_VOLCANO;
    }
    terrain_at(y, x) = (int16_t)t;
}

void grow_region(int y, int x, int new_type, int old_type, int budget)
{
    // A type that spreads over itself would never finish.
    if (new_type == old_type)
        return;
    // Each region starts with the full allowance, so a costly one takes nothing from the next.
    grow_calls_left = GROW_REGION_MAX_CALLS;
    grow_bound_logged = false;
    grow_step(y, x, new_type, old_type, budget);
}

int flood_replace(int a, int b, int c, int d, int y, int x)
{
    if (!on_grid(y, x))
        return 0;
    if (terrain_at(y, x) != d)
        return terrain_at(y, x) == c ? 1 : 0;
    // With b equal to d the walk would push the same sectors again and again, past the end of the
    // stacks; with a equal to d a finished sector could join the region a second time.
    if (a == d || b == d)
        return 0;
    // The region is walked with a stack of its own; every sector joins it
    // once, as it turns from d into b.
    static int16_t stack_y[MAX_WILD_X * MAX_WILD_Y], stack_x[MAX_WILD_X * MAX_WILD_Y];
    int top = 0;
    terrain_at(y, x) = (int16_t)b;
    stack_y[top] = (int16_t)y;
    stack_x[top] = (int16_t)x;
    top++;
    static const int step_y[4] = {0, 0, -1, 1};
    static const int step_x[4] = {-1, 1, 0, 0};
    while (top > 0) {
        top--;
        int cy = stack_y[top], cx = stack_x[top];
        bool edge = false;
        for (int k = 0; k < 4; k++) {
            int ny = cy + step_y[k], nx = cx + step_x[k];
            if (!on_grid(ny, nx))
                continue;
            int t = terrain_at(ny, nx);
            if (t == d) {
                terrain_at(ny, nx) = (int16_t)b;
                stack_y[top] = (int16_t)ny;
                stack_x[top] = (int16_t)nx;
                top++;
            } else if (t == c) {
                edge = true;
            }
        }
        if (edge)
            terrain_at(cy, cx) = (int16_t)a;
    }
    return 0;
}

// Picks a sector of the type: column first, then row. False, with a log
// line, when none turns up within the bound.
static bool pick_sector(int type, int *y, int *x, const char *what)
{
    for (int tries = 0; tries < TERRAIN_PICK_DRAWS; tries++) {
        int px = rand_int(63);
        int py = rand_int(63);
        if (terrain_at(py, px) == type) {
            *y = py;
            *x = px;
            return true;
        }
    }
    server_log("World terrain: no sector of type %d for %s after %d draws\n", type, what,
               TERRAIN_PICK_DRAWS);
    // The outputs are left as they were, so a caller must not use them after false.
    return false;
}

// Every sector still of type from becomes to, its region is flooded, and it
// becomes edge itself when it touches a sector of type near.
static void band_scan(int from, int to, int edge, int near)
{
    for (int y = 0; y < MAX_WILD_Y; y++) {
        for (int x = 0; x < MAX_WILD_X; x++) {
            if (terrain_at(y, x) != from)
                continue;
            // Set before the floods so that they cannot walk back into this sector; its own edge
            // is then judged from the four results. Sectors that a flood reaches get their edge
            // inside flood_replace, and the scan later passes over them because they are no longer
            // of type from.
            terrain_at(y, x) = (int16_t)to;
            int hit = 0;
            hit |= flood_replace(edge, to, near, from, y, x - 1);
            hit |= flood_replace(edge, to, near, from, y, x + 1);
            hit |= flood_replace(edge, to, near, from, y - 1, x);
            hit |= flood_replace(edge, to, near, from, y + 1, x);
            if (hit)
                terrain_at(y, x) = (int16_t)edge;
        }
    }
}

static void grow_picked(int count, int new_type, int old_type, int budget_range, const char *what)
{
    for (int i = 0; i < count; i++) {
        int y, x;
        if (!pick_sector(old_type, &y, &x, what))
            return;
        // A budget of 0 changes the picked sector alone.
        grow_region(y, x, new_type, old_type, rand_int(budget_range));
    }
}

// The main direction d holds for the whole river, and the draw k makes each step stray from it: 13
// and above keep to d, 7 to 12 turn by an eighth, 3 to 6 by a quarter, 1 and 2 by three eighths,
// and 0 goes straight back. The river winds but tends one way.
static void run_river(int y, int x)
{
    static const int dir_y[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int dir_x[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    int d = rand_int(7);
    int steps = 0;
    while (terrain_at(y, x) != TERRAIN_OCEAN) {
        if (steps++ >= RIVER_MAX_STEPS) {
            server_log("World terrain: a river from (%d,%d) found no ocean in %d steps\n", x, y,
                       RIVER_MAX_STEPS);
            return;
        }
        terrain_at(y, x) = TERRAIN_RIVER;
        int k = rand_int(31);
        int dir;
        if (k == 0)
            dir = d + 4;
        else if (k == 1)
            dir = d + 5;
        else if (k == 2)
            dir = d + 3;
        else if (k <= 4)
            dir = d + 6;
        else if (k <= 6)
            dir = d + 2;
        else if (k <= 9)
            dir = d + 1;
        else if (k <= 12)
            dir = d + 7;
        else
            dir = d;
        // Both d and the turn are at most 7, so taking off 8 once is enough: d 6 with k 10 gives
        // 13, which becomes 5.
        if (dir > 7)
            dir -= 8;
        int ny = y + dir_y[dir], nx = x + dir_x[dir];
        // A step off the grid or into a town is not taken; the river stays and draws again. Such
        // tries count as steps too, so a river that is hemmed in still ends.
        if (on_grid(ny, nx) && terrain_at(ny, nx) != TERRAIN_TOWN) {
            y = ny;
            x = nx;
        }
    }
}

void grow_world_terrain()
{
    rand_quick_guard quick(world_seed);
    int ty = cfg.town_y, tx = cfg.town_x;

    if (on_grid(ty, tx)) {
        // The start town already stands on its sector; the land must grow
        // from there all the same, or the town would be left in the sea.
        terrain_at(ty, tx) = TERRAIN_UNSET;
        grow_region(ty, tx, TERRAIN_GRASS, TERRAIN_UNSET, 5);
        terrain_at(ty, tx) = TERRAIN_TOWN;
    }
    for (int i = 0; i < 42; i++) {
        int y, x;
        if (!pick_sector(TERRAIN_UNSET, &y, &x, "land"))
            break;
        grow_region(y, x, TERRAIN_GRASS, TERRAIN_UNSET, rand_int(32));
    }

    // The three scans band the water outwards from the land: 4 beside grass and 6 beyond, then 5
    // beside those and 16 beyond, then 4 again beside the 5 and 6 beyond. From the shore, open
    // water then reads 4, 5, 4, 6, 6. WATER_MARK is needed because a scan cannot turn a type into
    // itself.
    band_scan(TERRAIN_UNSET, WATER_FAR, WATER_NEAR, TERRAIN_GRASS);
    band_scan(WATER_FAR, WATER_MARK, WATER_SECOND, WATER_NEAR);
    band_scan(WATER_MARK, WATER_FAR, WATER_NEAR, WATER_SECOND);

    // Islands start and spread in WATER_FAR only, which keeps three bands of water between them
    // and the older land.
    grow_picked(8, TERRAIN_GRASS, WATER_FAR, 15, "islands");

    // With the inner bands folded back into one type, a single scan can lay the coast around old
    // land and islands alike.
    for (int y = 0; y < MAX_WILD_Y; y++)
        for (int x = 0; x < MAX_WILD_X; x++)
            if (terrain_at(y, x) == WATER_NEAR || terrain_at(y, x) == WATER_SECOND)
                terrain_at(y, x) = WATER_FAR;

    // This has to come before anything replaces grass: coast is laid only beside grass, so water
    // next to a mountain would stay ocean.
    band_scan(WATER_FAR, TERRAIN_OCEAN, TERRAIN_COAST, TERRAIN_GRASS);

    grow_picked(16, TERRAIN_MOUNTAIN, TERRAIN_GRASS, 7, "mountains");

    // Rivers run before forests, lakes and waste land, which take over grass alone and so leave a
    // river's sectors as they are.
    for (int i = 0; i < 8; i++) {
        int y, x;
        if (!pick_sector(TERRAIN_MOUNTAIN, &y, &x, "rivers"))
            break;
        run_river(y, x);
    }

    for (int i = 0; i < 16; i++) {
        int y, x;
        if (!pick_sector(TERRAIN_GRASS, &y, &x, "forests"))
            break;
        int s = rand_int(7);
        grow_region(y, x, TERRAIN_FOREST, TERRAIN_GRASS, s);
        // The dense core grows from the same sector, which the call above has just made forest: s
        // 5 gives a forest of budget 5 and a core of budget 2.
        if (s > 3)
            grow_region(y, x, TERRAIN_DENSE_FOREST, TERRAIN_FOREST, s - 3);
    }

    grow_picked(8, TERRAIN_LAKE, TERRAIN_GRASS, 7, "lakes");
    grow_picked(8, TERRAIN_WASTE, TERRAIN_GRASS, 7, "waste land");
}

// The index must name an entry of town_list. Its stores are freed first, while the entry can still
// be reached; the rest is copied into a list one shorter, for 7 towns and index 5 the entries 0 to
// 4 and then 6. Pointers into the old list, and indices above the removed one, no longer hold
// afterwards.
static void remove_town(int index)
{
    free_town_stores(&town_list[index]);
    int n = town_count;
    town_site_type *list = nullptr;
    if (n > 1) {
        list = (town_site_type *)mem_allocate((int32_t)(sizeof(town_site_type) * (n - 1)));
        std::memcpy(list, town_list, sizeof(town_site_type) * index);
        std::memcpy(list + index, town_list + index + 1, sizeof(town_site_type) * (n - 1 - index));
    }
    mem_release(town_list, (int32_t)(sizeof(town_site_type) * n));
    town_list = list;
    town_count = (uint16_t)(n - 1);
}

void regenerate_wild_around(int Ind)
{
    if (Ind < 1 || Ind > NumPlayers || !Players_real[Ind])
        return;
    const player_type *p = Players_real[Ind];
    int px = p->wpos.wx, py = p->wpos.wy;
    if (!on_grid(py, px))
        return;
    int r = wild_grid[py][px].level;
    for (int x = px - r; x <= px + r; x++) {
        for (int y = py - r; y <= py + r; y++) {
            if (!on_grid(y, x))
                continue;
            // A sector is taken only when some town is no farther from it than the player's sector
            // is: with the nearest town 3 away it is passed over at own 2 and taken at own 3.
            int own = std::abs(x - px) + std::abs(y - py);
            if (nearest_town_distance(x, y) > own)
                continue;
            worldpos w = {(int16_t)x, (int16_t)y, 0};
            for (int i = 0; i < num_houses; i++) {
                house_type *h = &houses[i];
                if (!(h->wpos == w) || (h->flags & HF_DELETED))
                    continue;
                walk_house_area(h, HOUSE_CHECK, nullptr);
                // The entry keeps its slot and is only flagged, so num_houses and the indices of
                // other houses stay valid during the loop.
                h->flags |= HF_DELETED;
            }
            generate_wild_level(&w);
        }
    }

    // Only a town that an administrator added, and only the one the player
    // stands in: the five towns of the world stay, and no other town loses
    // its entry while its sector still shows it.
    if (town_count <= 5)
        return;
    int index = town_index_at(px, py);
    // Any index below 5 is refused, a negative one included.
    if (index < 5) {
        server_log("/deltown: (%d,%d) holds no town that may be removed\n", px, py);
        return;
    }
    remove_town(index);
    wild_grid[py][px].terrain = TERRAIN_OCEAN;
    // The town must be off the list by now, or the distance would be measured to the very town
    // being removed. Terrain and level are both set before the sector is laid out again.
    wild_grid[py][px].level = (uint16_t)nearest_town_distance(px, py);
    worldpos w = {(int16_t)px, (int16_t)py, 0};
    generate_wild_level(&w);
}

static bool dungeon_kind_exists(int kind)
{
    for (int y = 0; y < MAX_WILD_Y; y++) {
        for (int x = 0; x < MAX_WILD_X; x++) {
            const wild_sector_type *w = &wild_grid[y][x];
            if ((w->tower && w->tower->kind == kind) || (w->dungeon && w->dungeon->kind == kind))
                return true;
        }
    }
    return false;
}

// Places are drawn from the generator as it stands, not from world_seed. A kind that finds no
// place in 100 tries is left out without a message; since kinds already present are skipped,
// another call tries just those still missing.
void place_missing_dungeons()
{
    if (!d_info)
        return;
    for (int b = 1; b < max_d_idx; b++) {
        if (!d_info[b].name || dungeon_kind_belongs_to_town(b) || dungeon_kind_exists(b))
            continue;
        for (int tries = 0; tries < 100; tries++) {
            int y = rand_int(64);
            int x = rand_int(64);
            bool fits = !wild_grid[y][x].dungeon && !wild_grid[y][x].tower;
            for (int i = 0; fits && i < town_count; i++)
                if (approx_distance(y, x, town_list[i].y, town_list[i].x) <= 2)
                    fits = false;
            if (!fits)
                continue;
            worldpos w = {(int16_t)x, (int16_t)y, 0};
            place_kind_dungeon(&w, b);
            break;
        }
    }
}

bool reveal_world_map(int Ind, int y0, int x0, int h, int w)
{
    if (Ind < 1 || Ind > NumPlayers || !Players_real[Ind])
        return false;
    player_type *p = Players_real[Ind];
    bool changed = false;
    for (int y = 0; y < MAX_WILD_Y; y++) {
        for (int x = 0; x < MAX_WILD_X; x++) {
            bool inside;
            if (h)
                inside = y >= y0 && (long)y < (long)y0 + h && x >= x0 && (long)x < (long)x0 + w;
            else
                inside = approx_distance(y0, x0, y, x) < w;
            if (!inside)
                continue;
            // One bit per sector, row after row: with 64 columns, row 2 and column 3 give bit 131,
            // which is mask 8 in byte 16.
            int bit = y * MAX_WILD_X + x;
            uint8_t mask = (uint8_t)(1u << (bit & 7));
            if (!(p->wild_map[bit >> 3] & mask))
                changed = true;
            p->wild_map[bit >> 3] |= mask;
        }
    }
    return changed;
}
