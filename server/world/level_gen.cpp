#include "world/level_gen.h"

#include "core/log.h"
#include "core/player_texts.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "data/init.h"
#include "monster/monster.h"
#include "monster/monster_place.h"
#include "monster/monster_race.h"
#include "object/object.h"
#include "object/object_make.h"
#include "player/player.h"
#include "script/hooks.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/level_alloc.h"
#include "world/level_util.h"
#include "world/maze.h"
#include "world/rooms.h"
#include "world/town_level.h"
#include "world/towns.h"
#include "world/tunnels.h"
#include "world/vaults.h"
#include "world/view.h"
#include "world/wilderness.h"
#include "world/world_tables.h"

#include <algorithm>
#include <iterator>
#include <cstring>

bool generating_level;
uint8_t generation_idle;

generation_scratch_type *gen_scratch;
int16_t floor_feature_mix[100];
int16_t fill_feature_mix[100];
uint8_t outer_wall_feature = FEAT_WALL_OUTER;
uint8_t inner_wall_feature = FEAT_WALL_INNER;
int32_t dungeon_store_timer;
int32_t dungeon_store2_timer;

// The object and monster lists count as full above this many slots.
static constexpr int32_t LIST_FULL = 32767;
static constexpr int32_t LIST_CROWDED = 24575;

static const dungeon_kind_type *gen_kind()
{
    if (!gen_scratch || gen_scratch->kind <= 0 || !d_info || gen_scratch->kind >= max_d_idx ||
        gen_scratch->kind >= MAX_D_IDX || !d_info[gen_scratch->kind].name)
        return nullptr;
    return &d_info[gen_scratch->kind];
}

bool gen_kind_fill_feature(int feat)
{
    const dungeon_kind_type *d = gen_kind();
    if (!d)
        return feat == FEAT_GRANITE;
    for (const dungeon_feature_mix_type &m : d->fill_feat)
        if (m.feature == feat)
            return true;
    return false;
}

bool gen_player_is_winner(int Ind)
{
    player_type *p = Ind > 0 ? player_at_index(Ind) : nullptr;
    return p && p->total_winner;
}

// A grid's specials go with the grid when an attempt starts over, so a
// thrown-away attempt leaves no records behind.
static void clear_level_grids(level_cave cave)
{
    // Most levels hold none (a level just put in memory, every floor's first
    // attempt): a plain read of every grid's pointer finds that, and the
    // walk that releases them runs only when one is there.
    uintptr_t any = 0;
    for (int y = 0; y < MAX_HGT; y++) {
        const grid_cell_type *row = cave[y];
#pragma GCC unroll 6
        for (int x = 0; x < MAX_WID; x++)
            any |= (uintptr_t)row[x].specials;
    }
    if (any)
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                while (cave[y][x].specials)
                    remove_grid_special(&cave[y][x], cave[y][x].specials);
    clear_all_grids(cave);
}

// Three features with their share at the top and at the bottom of the
// dungeon kind's range, spread over 100 entries. Percentages outside 0 to 100
// (a floor deeper than the kind's range) are held inside it.
static void build_feature_mix(int16_t *mix, const dungeon_feature_mix_type *f, int t, int span)
{
    int p[2];
    for (int k = 0; k < 2; k++) {
        int v = f[k].start_percent;
        if (span > 0)
            v += (f[k].end_percent - f[k].start_percent) * t / span;
        p[k] = std::clamp(v, 0, 100);
    }
    for (int i = 0; i < 100; i++)
        mix[i] = i < p[0] ? f[0].feature : i < p[0] + p[1] ? f[1].feature : f[2].feature;
}

static void set_feature_mixes(int depth)
{
    const dungeon_kind_type *d = gen_kind();
    if (!d) {
        outer_wall_feature = FEAT_WALL_OUTER;
        inner_wall_feature = FEAT_WALL_INNER;
        std::fill(std::begin(floor_feature_mix), std::end(floor_feature_mix), FEAT_FLOOR);
        std::fill(std::begin(fill_feature_mix), std::end(fill_feature_mix), FEAT_GRANITE);
        return;
    }
    int t = depth - d->min_level + 1;
    int span = d->max_level - d->min_level + 1;
    build_feature_mix(floor_feature_mix, d->floor_feat, t, span);
    build_feature_mix(fill_feature_mix, d->fill_feat, t, span);
    outer_wall_feature = (uint8_t)d->outer_wall;
    inner_wall_feature = (uint8_t)d->inner_wall;
}


static void choose_level_size(stack_floor_type *floor, uint32_t flags1)
{
    int h = MAX_HGT, w = MAX_WID;
    if (flags1 & DF1_BIG) {
    } else if (flags1 & DF1_SMALLEST) {
        h = 22;
        w = 66;
    } else if (!(flags1 & DF1_SMALL) && rand_int(4)) {
    } else {
        h = 55 - 11 * rand_int(4);
        w = 165 - 33 * rand_int(4);
    }
    floor->height = (uint8_t)h;
    floor->width = (uint8_t)w;
    floor->flags = 0;
    gen_scratch->height = h;
    gen_scratch->width = w;
    gen_scratch->size_percent = h * w * 100 / 13068;
}

static void choose_level_flags(const worldpos *wpos, stack_floor_type *floor,
                               const level_stack_type *stack, int depth)
{
    uint32_t f = 0;
    if (depth < 100 && rand_int(100) < 4)
        f |= LF_NO_MAGIC;
    if (rand_int(100) < 4)
        f |= LF_NO_GENO;
    if (rand_int(100) < 4)
        f |= LF_FORGET;
    if (rand_int(100) < 4)
        f |= LF_NO_MAGIC_MAP;
    if (rand_int(100) < 4)
        f |= LF_NO_DESTROY;
    if (stack->flags1 & DF1_FORGET)
        f |= LF_FORGET;
    if (stack->flags2 & DF2_NO_MAGIC_MAP)
        f |= LF_NO_MAGIC_MAP;
    if ((f & LF_FORGET) && rand_int(100) < 55)
        f |= LF_NO_MAGIC_MAP;
    bool last = wpos->wz < 0 ? wpos->wz == -stack->floor_count : wpos->wz == stack->floor_count;
    if ((stack->flags2 & DF2_IRON) && last)
        f |= LF_IRON_MARK;
    if (depth >= 30) {
        uint32_t f2 = stack->flags2;
        int wz = wpos->wz;
        if (((f2 & DF2_IRONRND1) && rand_int(100) < 20) ||
            ((f2 & DF2_IRONRND2) && rand_int(100) < 10) ||
            ((f2 & DF2_IRONRND3) && rand_int(100) < 7) ||
            ((f2 & DF2_IRONRND4) && rand_int(100) < 5) || ((f2 & DF2_IRONFIX1) && wz % 5 == 0) ||
            ((f2 & DF2_IRONFIX2) && wz % 10 == 0) || ((f2 & DF2_IRONFIX3) && wz % 15 == 0) ||
            ((f2 & DF2_IRONFIX4) && wz % 20 == 0))
            f |= LF_IRON_MARK;
    }
    floor->flags = f;
}

// A feature laid while the floor is made, as cave_set_feat lays it: only
// inside the level's outer border; with no player on the floor yet there is
// nothing to show. A glyph of warding keeps its own rules there.
static void gen_set_feature(const worldpos *wpos, level_cave cave, int y, int x, int feat)
{
    if (feat == FEAT_GLYPH || !generating_level) {
        cave_set_feat(wpos, y, x, feat);
        return;
    }
    if (y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2 || feat < 0 ||
        feat >= WORLD_FEATURE_COUNT)
        return;
    set_grid_feature(cave, y, x, feat);
}

// The fractal fill: a coarse lattice of random features, refined by copying
// a neighbour of the coarser lattice at each finer step. put(y, x, feat) lays
// a feature as gen_set_feature does, at(y, x) reads one back.
template <typename Put, typename At>
static void fractal_fill_steps(int h, int w, int s, int method, bool empty, Put put, At at)
{
    // The lattice's rolls of 0..99 share draws (four to one); a mix of one
    // feature alone needs no roll.
    shared_draws hundredths(100);
    auto single = [](const int16_t *mix) {
        return std::all_of(mix, mix + 100, [&](int16_t f) { return f == mix[0]; });
    };
    bool one_floor = single(floor_feature_mix), one_fill = single(fill_feature_mix);
    for (int y = 0; y < h; y += s)
        for (int x = 0; x < w; x += s) {
            bool floor = empty || (method == 9 && hundredths.next() > 14);
            const int16_t *mix = floor ? floor_feature_mix : fill_feature_mix;
            bool one = floor ? one_floor : one_fill;
            put(y, x, mix[one ? 0 : hundredths.next()]);
        }
    uint32_t bits = 0;
    int left = 0;
    // The lattice steps are powers of two (fill_level's 1, 2, 4 and 8), so
    // a coarser lattice's rows and columns are found by a mask. A grid of
    // the coarser lattice itself is passed over, so on its rows the walk
    // visits the odd columns only.
    for (s /= 2; s > 0; s /= 2) {
        const int coarse = 2 * s - 1;
        const int last_row = (h - 1) & ~coarse, last_col = (w - 1) & ~coarse;
        for (int y = 0; y < h; y += s) {
            bool even_row = (y & coarse) == 0;
            for (int x = even_row ? s : 0; x < w; x += even_row ? 2 * s : s) {
                bool even_col = (x & coarse) == 0;
                if (left == 0) {
                    bits = (uint32_t)rand_int(1 << 28);
                    left = 14;
                }
                int sy = even_row ? y : (bits & 2) ? y + s : y - s;
                int sx = even_col ? x : (bits & 1) ? x + s : x - s;
                bits >>= 2;
                left--;
                if (sy >= h)
                    sy = 0;
                else if (sy < 0)
                    sy = last_row;
                if (sx >= w)
                    sx = 0;
                else if (sx < 0)
                    sx = last_col;
                put(y, x, at(sy, sx));
            }
        }
    }
}

void roll_fill_features(const int16_t *mix, int count, uint8_t *out)
{
    if (count <= 0)
        return;
    if (std::all_of(mix, mix + 100, [&](int16_t f) { return f == mix[0]; })) {
        std::memset(out, (uint8_t)mix[0], (size_t)count);
        return;
    }
    // Four rolls a draw: 100^4 is within a draw's 2^28 outcomes, 100^5 is
    // not, so shared_draws(100) takes four digits of each draw.
    static_assert(100u * 100u * 100u * 100u <= 268435456u &&
                      100ull * 100 * 100 * 100 * 100 > 268435456ull,
                  "a draw of the fill holds four rolls");
    const repeated_draw four_rolls(100u * 100u * 100u * 100u);
    auto lay_rolls = [&](auto step) {
        for (int i = 0; i < count; i += 4) {
            uint32_t d = four_rolls.draw_by(step);
            uint32_t high = d / 10000, low = d - high * 10000;
            out[i] = (uint8_t)mix[low % 100];
            out[i + 1] = (uint8_t)mix[low / 100];
            out[i + 2] = (uint8_t)mix[high % 100];
            out[i + 3] = (uint8_t)mix[high / 100];
        }
    };
    if (Rand_quick) {
        lay_rolls([] { return rand_step(); });
    } else {
        // No other draw comes while they are rolled: a table run of their own.
        rand_table_run run;
        lay_rolls([&run] { return run.step(); });
    }
}

// The fill's own copy of the features of rows 0 to h - 1, columns 0 to w - 1.
static uint8_t fill_grid[MAX_HGT][MAX_WID];

static void fractal_fill(const worldpos *wpos, level_cave cave, int h, int w, int s, int method,
                         bool empty)
{
    // The fill is worked out on a copy of the features and laid on the level
    // a row at a time, unless a glyph (which cave_set_feat lays by its own
    // rules) or a feature outside the table would be laid or copied.
    auto plain = [](const int16_t *mix) {
        return std::all_of(mix, mix + 100, [](int16_t f) {
            return f >= 0 && f < WORLD_FEATURE_COUNT && f != FEAT_GLYPH;
        });
    };
    bool direct = !generating_level || !plain(floor_feature_mix) || !plain(fill_feature_mix);
    // A fill of one lattice of every grid lays every grid it reaches and
    // copies none: the level's own features are not needed.
    bool one_lattice = s == 1 && method != 9;
    for (int y = 0; y < h && !direct && !one_lattice; y++)
        for (int x = 0; x < w; x++) {
            uint8_t f = cave[y][x].feature;
            direct |= f == FEAT_GLYPH;
            fill_grid[y][x] = f;
        }
    if (direct) {
        fractal_fill_steps(
            h, w, s, method, empty,
            [&](int y, int x, int feat) { gen_set_feature(wpos, cave, y, x, feat); },
            [&](int y, int x) { return (int)cave[y][x].feature; });
        return;
    }
    int last_y = std::min(h - 1, MAX_HGT - 2), last_x = std::min(w - 1, MAX_WID - 2);
    if (one_lattice) {
        // One lattice of every grid, nothing copied: each grid's roll in
        // turn, the rows and columns past the inner part rolled and dropped.
        // The rolls are those of shared_draws(100): the digits, base 100 and
        // lowest first, of one draw, taken in turn across the rows.
        static uint8_t rolled[MAX_HGT * MAX_WID + 3];
        roll_fill_features(empty ? floor_feature_mix : fill_feature_mix, h * w, rolled);
        for (int y = 1; y <= last_y; y++)
            set_grid_row_features(cave, y, 1, last_x, &rolled[y * w + 1]);
        return;
    }
    // As gen_set_feature: only the grid array's inner part is laid.
    fractal_fill_steps(
        h, w, s, method, empty,
        [](int y, int x, int feat) {
            if (y >= 1 && y <= MAX_HGT - 2 && x >= 1 && x <= MAX_WID - 2)
                fill_grid[y][x] = (uint8_t)feat;
        },
        [](int y, int x) { return (int)fill_grid[y][x]; });
    for (int y = 1; y <= last_y; y++)
        set_grid_row_features(cave, y, 1, last_x, &fill_grid[y][1]);
}

static void fill_level(const worldpos *wpos, level_cave cave, bool perm_maze, bool empty)
{
    int h = gen_scratch->height, w = gen_scratch->width;
    if (perm_maze) {
        for (int y = 1; y <= h - 2; y++)
            for (int x = 1; x <= w - 2; x++)
                set_grid_feature(cave, y, x, FEAT_PERM_MAZE);
        return;
    }
    const dungeon_kind_type *d = gen_kind();
    int m = d ? d->fill_method : 0;
    int s = m == 0 ? 0 : m == 1 ? 1 : m == 2 ? 2 : m == 3 ? 4 : m == 9 ? 2 : 8;
    if ((h < 16 || w < 16) && s > 4)
        s = 4;
    if (s == 0) {
        int feat = empty ? (d ? d->floor_feat[0].feature : FEAT_FLOOR)
                         : (d ? d->fill_feat[0].feature : FEAT_GRANITE);
        for (int y = 1; y <= h - 2; y++)
            for (int x = 1; x <= w - 2; x++)
                gen_set_feature(wpos, cave, y, x, feat);
        return;
    }
    fractal_fill(wpos, cave, h, w, s, m, empty);
}

static void carve_cave_level(const worldpos *wpos, int depth)
{
    int h = gen_scratch->height, w = gen_scratch->width;
    // Bounded: a carving that keeps failing leaves the fill as it is.
    for (int tries = 0; tries < 20; tries++) {
        int grd = (rand_int(4) + 5) ^ 2;
        int roug = (rand_int(8) + 1) * (rand_int(4) + 1);
        int cutoff = (w - 1) / 2;
        bool light = rand_int(25) + 1 >= depth;
        int yc = (h - 1) / 2, xc = (w - 1) / 2;
        if (!make_height_map(wpos, yc, xc, ((w - 1) / 2) * 2, ((h - 1) / 2) * 2, grd, roug, cutoff))
            continue;
        if (carve_height_map(wpos, yc, xc, ((w - 1) / 2) * 2, ((h - 1) / 2) * 2, cutoff, light, false))
            return;
    }
    server_log("Cave level (%d,%d,%d): the caverns could not be carved; the fill stays.\n", wpos->wx,
               wpos->wy, wpos->wz);
}

// The objects lying on a grid go, each through the object list's own
// deletion, so artifacts return to the pool.
static void delete_grid_objects(level_cave cave, int y, int x)
{
    grid_cell_type *c = &cave[y][x];
    for (int guard = 0; c->first_object > 0 && guard < MAX_O_IDX; guard++) {
        int idx = c->first_object;
        delete_object_index(idx, true);
        if (c->first_object == idx)
            c->first_object = 0;
    }
}

static void destroy_areas(const worldpos *wpos, level_cave cave)
{
    int h = gen_scratch->height, w = gen_scratch->width;
    for (int n = 0; n < rand_int(5) + 1; n++) {
        int y1 = rand_int(h - 10) + 5, x1 = rand_int(w - 10) + 5;
        for (int y = std::max(1, y1 - 15); y <= std::min(64, y1 + 15); y++)
            for (int x = std::max(1, x1 - 15); x <= std::min(196, x1 + 15); x++) {
                if (approx_distance(y1, x1, y, x) > 15)
                    continue;
                erase_monster_at(wpos, y, x, true);
                grid_cell_type *c = &cave[y][x];
                // The level's border and every permanent wall stay whatever
                // the terrain table of the world rules says.
                if (gen_feat_is(c->feature, FF_PERMANENT) || !grid_is_replaceable(cave, y, x))
                    continue;
                delete_grid_objects(cave, y, x);
                int t = rand_int(200);
                if (t < 20)
                    set_grid_feature(cave, y, x, FEAT_GRANITE);
                else if (t < 70)
                    set_grid_feature(cave, y, x, FEAT_QUARTZ);
                else if (t < 100)
                    set_grid_feature(cave, y, x, FEAT_MAGMA);
                else
                    place_random_floor(wpos, y, x);
                c->info &= (uint16_t)~(CELL_GLOW | CELL_VAULT | CELL_ROOM);
            }
    }
}

static bool passable_feature(int feat)
{
    uint32_t f = gen_feature_flags(feat);
    if (!(f & FF_NO_WALK) || (f & FF_DOOR))
        return true;
    // Rubble and the like are dug through in a turn or two; solid walls are not.
    return (f & FF_TUNNELABLE) && !(f & FF_WALL);
}

// Marks the stretch of ground that a walker (eight ways, through doors and
// rubble) can cross with the most floor in it. A fill, a destroyed area or a shaped room can
// leave small sealed pockets; stairs and the arrival spot keep out of them.
// Set when the floor being built has open ground only inside vaults.
static bool main_area_in_vaults = false;

static void mark_main_area(level_cave cave, uint8_t *area)
{
    // The areas are found from the runs of open grids along each row: a run
    // joins every run of the row above that it touches eight ways (they
    // overlap once widened by a grid), and the runs joined form an area.
    // Only the inner grids can be crossed. An area is named by its first
    // run, in the order of the rows, which is the order in which a walk of
    // the grids row by row would meet the areas; the largest wins, the first
    // of equals, as the walk would choose.
    using open_run = gen_run;
    constexpr int MAX_RUNS = MAX_HGT * (MAX_WID / 2 + 1);
    static open_run runs[MAX_RUNS];
    static int32_t parent[MAX_RUNS], free_count[MAX_RUNS], floor_count[MAX_RUNS];
    int h = gen_scratch->height, w = gen_scratch->width;
    // Each feature is looked up once, not at every grid.
    bool open[256], floor[256];
    for (int f = 0; f < 256; f++) {
        open[f] = passable_feature(f);
        floor[f] = gen_feat_is(f, FF_FLOOR);
    }
    auto root = [&](int r) {
        while (parent[r] != r) {
            parent[r] = parent[parent[r]];
            r = parent[r];
        }
        return r;
    };
    int n = 0, prev_from = 0, prev_to = 0;
    for (int y = 1; y <= h - 2; y++) {
        int row_from = n;
        const grid_cell_type *row = cave[y];
        // The grids walked by pointer: columns 1 to w - 2.
        const grid_cell_type *c = row + 1, *end = row + (w - 1);
        while (c < end) {
            if (!open[c->feature]) {
                c++;
                continue;
            }
            const grid_cell_type *first = c;
            int free_floor = 0, any_floor = 0;
            for (; c < end && open[c->feature]; c++) {
                int f = floor[c->feature];
                any_floor += f;
                // Only floor outside rivers and vaults can take a staircase
                // or the arrival spot.
                free_floor += f & !(c->info & CELL_VAULT);
            }
            runs[n] = open_run{(uint8_t)y, (uint8_t)(first - row), (uint8_t)(c - row - 1)};
            parent[n] = n;
            free_count[n] = free_floor;
            floor_count[n] = any_floor;
            n++;
        }
        // Join the runs of this row to those of the row above that they
        // touch; both lists run left to right.
        for (int a = prev_from, b = row_from; a < prev_to && b < n;) {
            if (runs[a].x1 + 1 < runs[b].x0) {
                a++;
                continue;
            }
            if (runs[b].x1 + 1 < runs[a].x0) {
                b++;
                continue;
            }
            int ra = root(a), rb = root(b);
            // The earlier run names the joined area.
            if (ra < rb)
                parent[rb] = ra;
            else if (rb < ra)
                parent[ra] = rb;
            // The run that ends first can touch nothing further on.
            if (runs[a].x1 < runs[b].x1)
                a++;
            else
                b++;
        }
        prev_from = row_from;
        prev_to = n;
    }
    // Every run is pointed at its area's first run, whose counts gather the
    // area's.
    for (int r = 0; r < n; r++) {
        int top = root(r);
        parent[r] = top;
        if (top != r) {
            free_count[top] += free_count[r];
            floor_count[top] += floor_count[r];
        }
    }
    int best = -1, best_size = 0;
    // A floor whose only open ground lies in vaults (a small floor that one
    // vault fills) still needs its stairs and arrival spot: the largest area
    // counting vault floor then serves.
    int best_any = -1, best_any_size = 0;
    for (int r = 0; r < n; r++) {
        if (parent[r] != r)
            continue;
        if (free_count[r] > best_size) {
            best_size = free_count[r];
            best = r;
        }
        if (floor_count[r] > best_any_size) {
            best_any_size = floor_count[r];
            best_any = r;
        }
    }
    main_area_in_vaults = best_size == 0 && best_any_size > 0;
    if (main_area_in_vaults)
        best = best_any;
    std::memset(area, 0, (size_t)MAX_HGT * MAX_WID);
    gen_scratch->main_runs = runs;
    gen_scratch->main_run_count = 0;
    if (best < 0)
        return;
    // The area's runs move to the front of the list, in their order.
    int kept = 0;
    for (int r = best; r < n; r++)
        if (parent[r] == best) {
            std::memset(area + runs[r].y * MAX_WID + runs[r].x0, 1,
                        (size_t)(runs[r].x1 - runs[r].x0 + 1));
            runs[kept++] = runs[r];
        }
    gen_scratch->main_run_count = kept;
}

static bool arrival_grid_ok(level_cave cave, int y, int x)
{
    const grid_cell_type *c = &cave[y][x];
    if (!gen_feat_is(c->feature, FF_FLOOR) || gen_feat_is(c->feature, FF_PERMANENT))
        return false;
    if (c->first_object || c->occupant || ((c->info & CELL_VAULT) && !main_area_in_vaults))
        return false;
    return gen_grid_in_main_area(y, x);
}

// Set when the floor just built has no grid that can take the arrival spot:
// its open ground is all taken (a small floor whose one vault is full of
// monsters), so it has no staircase either and the attempt is made again.
static bool floor_lacks_arrival = false;
// Set when a staircase the floor needs found no grid (a small floor whose
// one vault leaves a pocket of ground outside it): the attempt is made again.
static bool floor_lacks_staircase = false;

static void choose_arrival_spot(const worldpos *wpos, level_cave cave)
{
    int h = gen_scratch->height, w = gen_scratch->width;
    for (int tries = 0; tries < 10000; tries++) {
        int y = rand_int(h - 2) + 1, x = rand_int(w - 2) + 1;
        if (arrival_grid_ok(cave, y, x)) {
            set_level_arrive_y(wpos, (uint8_t)y);
            set_level_arrive_x(wpos, (uint8_t)x);
            return;
        }
    }
    // A level with hardly any open ground: take the first grid that will do.
    for (int y = 1; y <= h - 2; y++)
        for (int x = 1; x <= w - 2; x++)
            if (arrival_grid_ok(cave, y, x)) {
                set_level_arrive_y(wpos, (uint8_t)y);
                set_level_arrive_x(wpos, (uint8_t)x);
                return;
            }
    floor_lacks_arrival = true;
}

static bool quarter_chance() { return rand_int(20) + 1 > 15; }

static void lay_streamers(const worldpos *wpos, int depth, uint32_t flags1)
{
    if (flags1 & (DF1_MAZE | DF1_LIFE_LEVEL | DF1_NO_STREAMERS))
        return;
    if ((flags1 & DF1_FLAT) && quarter_chance())
        for (int n = rand_int(2) + 1; n > 0; n--)
            lay_liquid(wpos, FEAT_TOADSTOOL, true);
    bool water = true;
    if (depth > 33 && quarter_chance()) {
        water = false;
        for (int n = rand_int(2) + 1; n > 0; n--)
            lay_liquid(wpos, FEAT_DEEP_LAVA, false);
        if (quarter_chance())
            lay_liquid(wpos, FEAT_SHAL_LAVA, true);
    }
    if (water && quarter_chance()) {
        lay_liquid(wpos, FEAT_SHAL_WATER, false);
        if (quarter_chance())
            for (int n = rand_int(2) + 1; n > 0; n--)
                lay_liquid(wpos, FEAT_DEEP_WATER, true);
    }
}

static void mark_final_boss_jail(const worldpos *wpos, level_cave cave)
{
    int h = gen_scratch->height, w = gen_scratch->width;
    // A monster of a race's own name is named as every other of its race:
    // the name is compared once for each race met (0 not yet, 1 no, 2 yes).
    static uint8_t race_named[MAX_R_IDX];
    std::memset(race_named, 0, sizeof race_named);
    for (int y = 1; y <= h - 2; y++)
        for (int x = 1; x <= w - 2; x++) {
            int m = cave[y][x].occupant;
            if (m <= 0 || m >= MAX_M_IDX || !monster_list[m].r_idx)
                continue;
            const monster_type *mon = &monster_list[m];
            bool plain = !mon->own_race && !mon->ego && mon->r_idx > 0 && mon->r_idx < MAX_R_IDX;
            if (plain && !race_named[mon->r_idx])
                race_named[mon->r_idx] = monster_full_name_is(mon, FINAL_BOSS_NAME) ? 2 : 1;
            if (plain ? race_named[mon->r_idx] != 2 : !monster_full_name_is(mon, FINAL_BOSS_NAME))
                continue;
            for (int yy = 1; yy <= h - 2; yy++)
                for (int xx = 1; xx <= w - 2; xx++)
                    if (cave[yy][xx].info & CELL_PERMANENT_VAULT)
                        cave[yy][xx].info |= CELL_JAIL;
            (void)wpos;
            return;
        }
}

static bool store_wall(int feat)
{
    return (feat >= FEAT_MAGMA && feat <= FEAT_PERM_SOLID) || feat == FEAT_BRAMBLE ||
           (feat >= FEAT_DEAD_TREE && feat <= FEAT_SAND_TREASURE);
}

static bool store_cut_feature(int feat)
{
    return (feat >= FEAT_MAGMA && feat <= FEAT_WALL_SOLID) || feat == FEAT_BRAMBLE ||
           (feat >= FEAT_DEAD_TREE && feat <= FEAT_SAND_TREASURE);
}

static void place_dungeon_store(level_cave cave, int depth, uint32_t flags2)
{
    bool deep = depth > 165;
    int which = 0;
    if (deep && (depth - 166) % 5 == 0 && depth != ARENA_DEPTH) {
        which = 4;
    } else if (deep) {
        return;
    } else if (dungeon_store_timer == 0 && depth > 59 && depth != 100) {
        which = 1;
        dungeon_store_timer = rand_int(std::max<int>(1, cfg.dungeon_shop_timeout)) + 2;
    } else if (dungeon_store2_timer == 0 && depth >= 10 && depth <= 30) {
        which = 2;
        dungeon_store2_timer = rand_int(std::max<int>(1, cfg.dungeon_shop_timeout)) + 2;
    } else if (depth > 12 && (flags2 & DF2_IRON) && rand_int(3) == 0) {
        which = 3;
    } else {
        return;
    }
    if ((which == 1 || which == 2) && rand_int(1000) >= cfg.dungeon_shop_chance)
        return;

    static const int ring_dy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    static const int ring_dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    int h = gen_scratch->height, w = gen_scratch->width;
    for (int tries = 0; tries < 300; tries++) {
        int y = rand_int(h - 4) + 2, x = rand_int(w - 4) + 2;
        grid_cell_type *c = &cave[y][x];
        if (!store_cut_feature(c->feature) || (c->info & CELL_VAULT))
            continue;
        bool wall[8], open = false;
        for (int i = 0; i < 8; i++) {
            wall[i] = store_wall(cave[y + ring_dy[i]][x + ring_dx[i]].feature);
            open = open || !wall[i];
        }
        bool run = false;
        for (int start = 1; start < 8 && !run; start += 2)
            run = wall[start] && wall[(start + 1) % 8] && wall[(start + 2) % 8];
        if (!open || !run)
            continue;
        int store;
        if (which == 4) {
            store = 61;
        } else if (which == 1) {
            store = cfg.dungeon_shop_type;
            if (store == 999) {
                int r = rand_int(3);
                store = r == 1 ? 42 : r == 2 ? 45 : 60;
            }
        } else if (which == 2) {
            store = 62;
        } else {
            static const int kinds[10] = {64, 64, 53, 52, 55, 65, 63, 63, 63, 63};
            store = kinds[rand_int(10)];
        }
        grid_special_type *sp = ensure_grid_special(c, SPECIAL_STORE);
        if (!sp)
            continue;
        sp->data.value = store;
        set_grid_feature(cave, y, x, FEAT_STORE_ENTRANCE);
        c->info |= CELL_NO_PK | CELL_GLOW | CELL_ROOM;
        return;
    }
    if (which == 1)
        dungeon_store_timer = 0;
    else if (which != 4)
        dungeon_store2_timer = 0;
}

// The floor's outer rows and columns become permanent rock.
static void lay_floor_border(level_cave cave, int h, int w)
{
    for (int x = 0; x < w; x++) {
        set_grid_feature(cave, 0, x, FEAT_PERM_SOLID);
        set_grid_feature(cave, h - 1, x, FEAT_PERM_SOLID);
    }
    for (int y = 0; y < h; y++) {
        set_grid_feature(cave, y, 0, FEAT_PERM_SOLID);
        set_grid_feature(cave, y, w - 1, FEAT_PERM_SOLID);
    }
}

// Everything of one dungeon or tower floor; the list check follows in the
// caller.
static void build_dungeon_floor(const worldpos *wpos, int Ind, level_cave cave,
                                level_stack_type *stack, stack_floor_type *floor)
{
    static generation_scratch_type scratch;
    static uint8_t main_area[MAX_HGT * MAX_WID];
    // The game data holds still while the floor is made: the race filters
    // that its water and lava grids switch to and fro, the egos that fit each
    // race and the kinds an object filter surely refuses are worked out once
    // for the floor.
    game_data_fixed_scope fixed_data;
    std::memset(&scratch, 0, sizeof scratch);
    gen_scratch = &scratch;
    scratch.floor = floor;
    scratch.wpos = *wpos;
    scratch.cave = cave;
    int depth = worldpos_depth(wpos);
    scratch.depth = depth;
    scratch.kind = stack->kind;
    scratch.flags1 = stack->flags1;
    scratch.flags2 = stack->flags2;
    for (int f = 0; f < WORLD_FEATURE_COUNT; f++)
        scratch.fill_feature[f] = gen_kind_fill_feature(f);
    scratch.fill_known = true;

    generating_level = true;
    set_feature_mixes(depth);
    choose_level_size(floor, stack->flags1);
    choose_level_flags(wpos, floor, stack, depth);
    int h = scratch.height, w = scratch.width;
    uint32_t f1 = stack->flags1;

    bool cave_level = rand_int(depth > 0 ? depth : 1) > 30 && rand_int(100) < 20;
    bool destroyed = depth > 10 && rand_int(15) == 0 && !(floor->flags & LF_NO_DESTROY);
    bool watery = false;
    if (depth > 5) {
        if ((depth + 19) % 45 < 41)
            watery = rand_int(100) < 15 - depth * 7 / 100;
        else
            watery = true;
    }
    scratch.watery = watery;
    bool maze = !cave_level && rand_int(1000) < depth - 10;
    if (f1 & DF1_MAZE)
        maze = true;
    bool perm_maze = maze && rand_int(100) < 20;
    bool empty = !cave_level && !maze && ((f1 & DF1_EMPTY) || rand_int(15) == 0);
    bool dark_empty = empty && rand_int(5) == 0 && rand_int(100) + 1 <= depth;
    bool final_level = depth == ARENA_DEPTH;
    if (final_level) {
        destroyed = false;
        empty = true;
        dark_empty = true;
        cave_level = false;
        maze = false;
        perm_maze = false;
    }
    scratch.destroyed = destroyed;
    scratch.cave_level = cave_level;

    uint16_t glow = empty && !dark_empty ? CELL_GLOW : 0;
    set_all_grid_features(cave, FEAT_PERM_SOLID);
    if (glow)
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                cave[y][x].info |= glow;
    fill_level(wpos, cave, perm_maze, empty);
    // The fill reaches a small floor's border; laid here already, it is rock
    // to every builder (no room's monster or object lands on it), and laid
    // again once the rooms, which may take it for their walls, are built.
    lay_floor_border(cave, h, w);
    if (cave_level)
        carve_cave_level(wpos, depth);

    scratch.block_rows = std::min(h / GEN_BLOCK_SIZE, GEN_BLOCK_ROWS);
    scratch.block_cols = std::min(w / GEN_BLOCK_SIZE, GEN_BLOCK_COLS);

    if (!final_level && !(maze && (f1 & DF1_MAZE)))
        for (int n = 0; n < 50; n++)
            try_room(wpos, rand_int(scratch.block_rows), rand_int(scratch.block_cols), Ind);

    lay_floor_border(cave, h, w);

    if (maze) {
        build_level_maze(wpos, (f1 & DF1_MAZE) != 0);
    } else if (!final_level) {
        int n = scratch.room_count;
        for (int i = 0; i < n; i++) {
            int a = rand_int(n), b = rand_int(n);
            std::swap(scratch.room_centres[a], scratch.room_centres[b]);
        }
        scratch.door_count = 0;
        for (int i = 0; i < n; i++) {
            const gen_coord &from = scratch.room_centres[i];
            const gen_coord &to = scratch.room_centres[i ? i - 1 : n - 1];
            build_tunnel(wpos, from.y, from.x, to.y, to.x);
        }
        place_candidate_doors(wpos);
    }

    for (int i = 0; i < 3; i++)
        lay_wall_vein(wpos, FEAT_MAGMA, 90);
    for (int i = 0; i < 2; i++)
        lay_wall_vein(wpos, FEAT_QUARTZ, 40);
    if (((f1 & DF1_SAND_VEIN) && rand_int(4) == 0) || rand_int(100) < 10)
        lay_wall_vein(wpos, FEAT_SAND, 10);

    if ((f1 & DF1_WATER_RIVER) && rand_int(4) == 0)
        lay_river(wpos, FEAT_DEEP_WATER, FEAT_SHAL_WATER);
    if ((f1 & DF1_LAVA_RIVER) && rand_int(4) == 0)
        lay_river(wpos, FEAT_SHAL_LAVA, FEAT_DEEP_LAVA);
    if ((f1 & DF1_WATER_RIVERS) || watery)
        for (int n = rand_int(2) + 3; n > 0; n--)
            if (rand_int(3) == 0)
                lay_river(wpos, FEAT_DEEP_WATER, FEAT_SHAL_WATER);
    if (f1 & DF1_LAVA_RIVERS)
        for (int n = rand_int(2) + 2; n > 0; n--)
            if (rand_int(3) == 0)
                lay_river(wpos, FEAT_SHAL_LAVA, FEAT_DEEP_LAVA);

    if (destroyed)
        destroy_areas(wpos, cave);

    mark_main_area(cave, main_area);
    scratch.main_area = main_area;

    bool flat = (f1 & DF1_FLAT) != 0;
    int down = flat ? FEAT_PASSAGE_DOWN : FEAT_DOWN_STAIR;
    int up = flat ? FEAT_PASSAGE_UP : FEAT_UP_STAIR;
    // Row 0 is the border, where no staircase stands: a way the floor
    // needs still there once the staircases are placed was never placed.
    set_level_up_y(wpos, 0);
    set_level_up_x(wpos, 0);
    set_level_down_y(wpos, 0);
    set_level_down_x(wpos, 0);
    scatter_staircases(wpos, down, (rand_int(2) + 3) * scratch.size_percent / 100 + 1, 3);
    scatter_staircases(wpos, up, rand_int(2) + 1, 3);
    if (depth <= 5) {
        scatter_staircases(wpos, down, rand_int(3) + 2, 3);
        scatter_staircases(wpos, up, rand_int(2) + 3, 3);
    }
    scratch.stairs_mapped = false;
    if ((level_has_up(wpos) && !level_up_y(wpos)) || (level_has_down(wpos) && !level_down_y(wpos)))
        floor_lacks_staircase = true;
    choose_arrival_spot(wpos, cave);

    lay_streamers(wpos, depth, f1);

    int k = std::min(depth / 3, 10) * scratch.size_percent / 100;
    k = k < 1 ? 2 : k + 1;
    bool crowd = empty || maze;
    if (crowd)
        k *= 2;
    int monsters = (rand_int(8) + 15) * scratch.size_percent / 100 + k + 1;
    for (int i = 0; i < monsters; i++)
        spawn_monster_far(wpos, 0, true);
    if (!final_level) {
        int sp = scratch.size_percent;
        scatter_level_things(wpos, 3, ALLOC_TRAP, rand_int(crowd ? 3 * k : k) + 1, Ind);
        scatter_level_things(wpos, 1, ALLOC_RUBBLE, rand_int(k) + 1, Ind);
        scatter_level_things(wpos, 2, ALLOC_OBJECT, rand_normal(9, 3) * sp / 100 + 1, Ind);
        scatter_level_things(wpos, 3, ALLOC_OBJECT, rand_normal(3, 3) * sp / 100 + 1, Ind);
        scatter_level_things(wpos, 3, ALLOC_GOLD, rand_normal(3, 3) * sp / 100 + 1, Ind);
        scatter_level_things(wpos, 2, ALLOC_GATE, rand_normal(2, 3) * sp / 100 + 1, Ind);
        scatter_level_things(wpos, 2, ALLOC_FOUNTAIN, rand_normal(1, 3) * sp / 100 + 1, Ind);
    }

    generating_level = false;
    mark_final_boss_jail(wpos, cave);
    place_dungeon_store(cave, depth, stack->flags2);
    scratch.main_area = nullptr;
    scratch.main_runs = nullptr;
    scratch.main_run_count = 0;
}

// A town sector is laid out by the town builder, every other sector by the
// wilderness builder. False when the sector's town is missing from the list.
static bool generate_surface(const worldpos *wpos)
{
    const wild_sector_type *w = &wild_grid[wpos->wy][wpos->wx];
    if (w->terrain != TERRAIN_TOWN) {
        generate_wild_level(wpos);
        return true;
    }
    int t = town_list && town_count ? town_index_at(wpos->wx, wpos->wy) : -1;
    if (t < 0) {
        server_log("adddungeon failed in generate_cave!! %s\n", describe_worldpos(0, wpos));
        return false;
    }
    // The town's own dungeons: the dungeon kind supplies every limit, and a
    // stack that already stands keeps its floors.
    int kind = town_list[t].type;
    if (kind >= 0 && kind < TOWN_KINDS)
        for (int16_t d : town_kind_table[kind].dungeons)
            if (d)
                adddungeon(wpos, 0, 0, 0, 0, nullptr, nullptr, false, d);
    build_town_level(wpos);
    rehang_level_objects();
    relink_monster_grids();
    return true;
}

void generate_cave(const worldpos *wpos, int Ind)
{
    if (!wpos || !worldpos_in_world(wpos)) {
        server_log("generate_cave: no such level.\n");
        return;
    }
    generation_idle = 0;
    // The kind filter of level generation holds while the level is built,
    // and is lifted on every way out.
    struct kind_filter_guard {
        kind_filter_guard() { generation_kind_filter = 1; }
        ~kind_filter_guard() { generation_kind_filter = 0; }
    } filter;
    for (int attempt = 1;; attempt++) {
        floor_lacks_arrival = false;
        floor_lacks_staircase = false;
        level_cave cave = find_level_cave(wpos);
        if (cave)
            clear_level_grids(cave);
        int depth = worldpos_depth(wpos);
        spawn_level = (int16_t)depth;
        object_generation_level = (int16_t)depth;

        if (wpos->wz == 0) {
            if (!generate_surface(wpos))
                return;
        } else {
            invoke_hooks(HOOK_GEN_LEVEL, "d", depth);
            level_stack_type *stack = find_level_stack(wpos);
            stack_floor_type *floor = find_stack_floor(wpos);
            if (stack && floor && cave)
                build_dungeon_floor(wpos, Ind, cave, stack, floor);
            gen_scratch = nullptr;
            generating_level = false;
        }

        const char *why = nullptr;
        if (floor_lacks_arrival) {
            floor_lacks_arrival = false;
            if (attempt >= GEN_MAX_ATTEMPTS) {
                server_log("Level (%d,%d,%d) has no arrival spot after %d attempts; arrivals "
                           "are scattered.\n",
                           wpos->wx, wpos->wy, wpos->wz, attempt);
            } else {
                why = "no arrival spot";
            }
        }
        if (floor_lacks_staircase) {
            floor_lacks_staircase = false;
            if (attempt >= GEN_MAX_ATTEMPTS) {
                // Who comes by the missing way lands at the arrival spot.
                server_log("Level (%d,%d,%d) lacks a staircase after %d attempts; arrivals by it "
                           "come to the arrival spot.\n",
                           wpos->wx, wpos->wy, wpos->wz, attempt);
                if (level_has_up(wpos) && !level_up_y(wpos)) {
                    set_level_up_y(wpos, level_arrive_y(wpos));
                    set_level_up_x(wpos, level_arrive_x(wpos));
                }
                if (level_has_down(wpos) && !level_down_y(wpos)) {
                    set_level_down_y(wpos, level_arrive_y(wpos));
                    set_level_down_x(wpos, level_arrive_x(wpos));
                }
            } else if (!why) {
                why = "no staircase";
            }
        }
        if (o_max > LIST_FULL)
            why = "too many objects";
        if (m_max > LIST_FULL)
            why = "too many monsters";
        if (!why) {
            generation_idle = 1;
            return;
        }
        server_log("Generation restarted (%s)\n", why);
        purge_level_objects(wpos);
        clear_level_monsters(wpos);
        if (o_max > LIST_CROWDED)
            compact_object_list(32, 0);
        if (m_max > LIST_CROWDED)
            compress_monster_list(32, 0);
        if (attempt >= GEN_MAX_ATTEMPTS) {
            // The grids of the last attempt stand; the floor only lacks the
            // things the full lists could not take.
            server_log("Generation of level (%d,%d,%d) gave up after %d attempts: it keeps no "
                       "monsters or objects.\n",
                       wpos->wx, wpos->wy, wpos->wz, attempt);
            generation_idle = 1;
            return;
        }
    }
}
