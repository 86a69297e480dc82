#include "world/level_alloc.h"

#include "core/log.h"
#include "core/rand.h"
#include "data/info_terrain.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/tval.h"
#include "object/object_make.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/level_gen.h"
#include "world/traps.h"
#include "world/view.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

static const int orth_dy[4] = {1, -1, 0, 0};
static const int orth_dx[4] = {0, 0, 1, -1};

// Tries of one draw before a placement gives up (and says so in the log).
static constexpr int GATE_TRIES = 999;
static constexpr int STAIR_TRIES = 3001;


static grid_cell_type *cell_at(level_cave cave, int y, int x)
{
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return nullptr;
    return &cave[y][x];
}

static int level_depth(const worldpos *wpos)
{
    return gen_scratch ? gen_scratch->depth : worldpos_depth(wpos);
}

void apply_trap_chance(const worldpos *wpos, int y, int x)
{
    int depth = level_depth(wpos);
    if (depth > 5 && rand_int(400) <= depth + 30 && gen_in_level(y, x))
        place_random_trap(wpos, y, x);
}

void make_secret_door(const worldpos *wpos, int y, int x)
{
    level_cave cave = gen_level_cave(wpos);
    grid_cell_type *c = cell_at(cave, y, x);
    if (!c)
        return;
    if (grid_special_type *sp = add_grid_special(c, SPECIAL_SECRET_DOOR)) {
        int shown;
        if (c->info & CELL_VAULT) {
            shown = FEAT_WALL_INNER;
        } else if (!(c->info & CELL_ROOM)) {
            shown = fill_feature_mix[rand_int(100)];
        } else {
            bool inner = true;
            for (int i = 0; i < 4; i++) {
                const grid_cell_type *n = cell_at(cave, y + orth_dy[i], x + orth_dx[i]);
                inner = inner && n && (n->info & CELL_ROOM);
            }
            shown = inner ? inner_wall_feature : outer_wall_feature;
        }
        sp->data.value = shown;
    }
    set_grid_feature(cave, y, x, FEAT_SECRET_DOOR);
    apply_trap_chance(wpos, y, x);
}

void make_random_door(const worldpos *wpos, int y, int x)
{
    level_cave cave = gen_level_cave(wpos);
    grid_cell_type *c = cell_at(cave, y, x);
    if (!c)
        return;
    int r = rand_int(1000), feat;
    if (r < 300)
        feat = FEAT_OPEN_DOOR;
    else if (r < 400)
        feat = FEAT_BROKEN_DOOR;
    else if (r < 600)
        feat = FEAT_SECRET_DOOR;
    else if (r < 900)
        feat = FEAT_CLOSED_DOOR;
    else if (r < 999)
        feat = FEAT_LOCKED_DOOR + rand_int(7);
    else
        feat = FEAT_STUCK_DOOR + rand_int(8);
    set_grid_feature(cave, y, x, feat);
    apply_trap_chance(wpos, y, x);
}

static bool kind_floor_feature(int feat)
{
    const dungeon_kind_type *d = nullptr;
    if (gen_scratch && gen_scratch->kind > 0 && d_info && gen_scratch->kind < max_d_idx &&
        gen_scratch->kind < MAX_D_IDX && d_info[gen_scratch->kind].name)
        d = &d_info[gen_scratch->kind];
    if (!d)
        return feat == FEAT_FLOOR;
    for (const dungeon_feature_mix_type &m : d->floor_feat)
        if (m.feature == feat)
            return true;
    return false;
}

// Outside the grid array counts as wall.
static bool door_wall(level_cave cave, int y, int x)
{
    const grid_cell_type *c = cell_at(cave, y, x);
    return !c || c->feature > 49;
}

// Whether n is a door place, and the grid that gets the same door (n itself
// for a single door).
static bool doorway(level_cave cave, int ny, int nx, int *py, int *px)
{
    int open = 0;
    for (int i = 0; i < 4; i++) {
        const grid_cell_type *c = cell_at(cave, ny + orth_dy[i], nx + orth_dx[i]);
        if (!c)
            continue;
        if (gen_feat_is(c->feature, FF_DOOR))
            return false;
        if (gen_feat_is(c->feature, FF_FLOOR) && kind_floor_feature(c->feature) &&
            !(c->info & CELL_ROOM))
            open++;
    }
    if (open < 2)
        return false;
    *py = ny;
    *px = nx;
    if (door_wall(cave, ny - 1, nx) && door_wall(cave, ny + 1, nx))
        return true;
    if (ny - 2 >= 1 && door_wall(cave, ny - 2, nx) && door_wall(cave, ny + 1, nx)) {
        *py = ny - 1;
        return true;
    }
    if (ny + 2 <= 64 && door_wall(cave, ny - 1, nx) && door_wall(cave, ny + 2, nx)) {
        *py = ny + 1;
        return true;
    }
    if (door_wall(cave, ny, nx - 1) && door_wall(cave, ny, nx + 1))
        return true;
    if (nx - 2 >= 1 && door_wall(cave, ny, nx - 2) && door_wall(cave, ny, nx + 1)) {
        *px = nx - 1;
        return true;
    }
    if (nx + 2 <= 196 && door_wall(cave, ny, nx - 1) && door_wall(cave, ny, nx + 2)) {
        *px = nx + 1;
        return true;
    }
    return false;
}

void place_candidate_doors(const worldpos *wpos)
{
    generation_scratch_type *s = gen_scratch;
    level_cave cave = gen_level_cave(wpos);
    if (!s || !cave || (s->flags1 & DF1_NO_DOORS))
        return;
    for (int i = 0; i < s->door_count; i++) {
        int y = s->door_grids[i].y, x = s->door_grids[i].x;
        int ny[4], nx[4], py[4], px[4], m = 0;
        for (int d = 0; d < 4; d++) {
            int gy = y + orth_dy[d], gx = x + orth_dx[d];
            // A doorway never opens in the level's own border, which on a level
            // smaller than the array lies inside it.
            if (!gen_in_level(gy, gx) || cave[y][x].feature > 49 || (cave[y][x].info & CELL_ROOM))
                continue;
            if (!doorway(cave, gy, gx, &py[m], &px[m]))
                continue;
            ny[m] = gy;
            nx[m] = gx;
            m++;
        }
        if (!m)
            continue;
        bool keep[4] = {true, true, true, true};
        bool secret = rand_int(100) > 74;
        if (secret) {
            if (m == 4) {
                std::fill(std::begin(keep), std::end(keep), false);
                keep[rand_int(4)] = true;
                keep[rand_int(4)] = true;
            } else if (m >= 2) {
                int k = rand_int(m);
                for (int j = 0; j < m; j++)
                    keep[j] = j == k;
            }
        }
        for (int j = 0; j < m; j++) {
            if (!keep[j])
                continue;
            if (secret)
                make_secret_door(wpos, ny[j], nx[j]);
            else if (rand_int(100) <= 89)
                make_random_door(wpos, ny[j], nx[j]);
            else
                continue;
            // The second grid of a thick doorway may be the level's own border on
            // a level smaller than the array: the border stays whole.
            if (gen_in_level(py[j], px[j]))
                set_grid_feature(cave, py[j], px[j], cave[ny[j]][nx[j]].feature);
            apply_trap_chance(wpos, py[j], px[j]);
        }
    }
}

// A grid that may take a staircase or a thing: plain floor, nothing on it.
static bool empty_floor(const grid_cell_type *c)
{
    return gen_feat_is(c->feature, FF_FLOOR) && !gen_feat_is_fixed(c->feature) &&
           !c->first_object && !c->occupant;
}

static void place_staircase(const worldpos *wpos, level_cave cave, int y, int x, int feature)
{
    bool want_up = feature == FEAT_UP_STAIR || feature == FEAT_PASSAGE_UP;
    bool has_up = level_has_up(wpos), has_down = level_has_down(wpos);
    if (has_up && !has_down) {
        if (can_go_up_from(wpos, 1))
            gen_cave_set_feat(wpos, y, x, FEAT_UP_STAIR);
        set_level_up_y(wpos, (uint8_t)y);
        set_level_up_x(wpos, (uint8_t)x);
    } else if (has_up) {
        if (want_up ? can_go_up_from(wpos, 1) : can_go_down_from(wpos, 1))
            gen_cave_set_feat(wpos, y, x, feature);
        if (want_up) {
            set_level_up_y(wpos, (uint8_t)y);
            set_level_up_x(wpos, (uint8_t)x);
        } else {
            set_level_down_y(wpos, (uint8_t)y);
            set_level_down_x(wpos, (uint8_t)x);
        }
    } else {
        if (can_go_down_from(wpos, 1))
            gen_cave_set_feat(wpos, y, x, FEAT_DOWN_STAIR);
        set_level_down_y(wpos, (uint8_t)y);
        set_level_down_x(wpos, (uint8_t)x);
    }
    (void)cave;
}

// What a staircase try reads of each grid of the floor: the walls about a
// grid that may take a staircase, or NO_STAIRS. A try reads one byte of this
// small map where it would read the grid and its four neighbours far apart
// in the level; the map is made at the floor's first staircase and kept
// equal to the grids as each staircase is laid, until the floor's staircases
// are all placed (gen_scratch->stairs_mapped). Its rows are those of the
// tries, (w - 1) grids long, so a try's number is its place in the map.
static constexpr uint8_t NO_STAIRS = 0xff;
static uint8_t stair_map[MAX_HGT * MAX_WID];
// How many grids of the map have each count of walls.
static int stair_map_walls[5];
// The map was made from the runs of the main area (gen_scratch->main_runs),
// so only their grids can be mapped.
static bool stair_map_by_runs = false;

void scatter_staircases(const worldpos *wpos, int feature, int count, int walls)
{
    level_cave cave = gen_level_cave(wpos);
    if (!gen_scratch || !cave)
        return;
    int h = gen_scratch->height, w = gen_scratch->width;
    // A try's grid is one number of the (h - 1) x (w - 1) rows and columns,
    // as likely as its row and column drawn apart, and the tries share
    // draws (two or more to one).
    uint32_t rows = h - 1 > 1 ? (uint32_t)(h - 1) : 1, cols = w - 1 > 1 ? (uint32_t)(w - 1) : 1;
    // A single grid (row 0, column 0) is never inside the level: no try
    // could take it.
    shared_draws grids(rows * cols > 1 ? rows * cols : 2);
    const fast_divisor by_row(cols > 1 ? cols : 2);
    auto at = [&](int y, int x) { return y * (int)cols + x; };
    auto takes_stairs = [&](int y, int x) {
        return gen_in_array(y, x) && gen_grid_in_main_area(y, x) && empty_floor(&cave[y][x]);
    };
    auto walls_about = [&](int y, int x) {
        int around = 0;
        for (int i = 0; i < 4; i++)
            around += gen_feat_is(cave[y + orth_dy[i]][x + orth_dx[i]].feature, FF_WALL);
        return around;
    };
    auto map_grid = [&](int y, int x) {
        if (y < 0 || y >= (int)rows || x < 0 || x >= (int)cols)
            return;
        uint8_t &mapped = stair_map[at(y, x)];
        if (mapped != NO_STAIRS)
            stair_map_walls[mapped]--;
        mapped = takes_stairs(y, x) ? (uint8_t)walls_about(y, x) : NO_STAIRS;
        if (mapped != NO_STAIRS)
            stair_map_walls[mapped]++;
    };
    if (!gen_scratch->stairs_mapped) {
        // As map_grid, with each feature looked up once: only the inner
        // grids can take a staircase.
        bool floor[256], wall[256];
        for (int f = 0; f < 256; f++) {
            floor[f] = gen_feat_is(f, FF_FLOOR) && !gen_feat_is_fixed(f);
            wall[f] = gen_feat_is(f, FF_WALL);
        }
        const uint8_t *area = gen_scratch->main_area;
        std::memset(stair_map, NO_STAIRS, sizeof stair_map);
        std::fill(std::begin(stair_map_walls), std::end(stair_map_walls), 0);
        auto map_run = [&](int y, int x0, int x1) {
            for (int x = x0; x <= x1; x++) {
                const grid_cell_type &c = cave[y][x];
                if ((area && !area[y * MAX_WID + x]) || !floor[c.feature] || c.first_object ||
                    c.occupant)
                    continue;
                int around = wall[cave[y + 1][x].feature] + wall[cave[y - 1][x].feature] +
                             wall[cave[y][x + 1].feature] + wall[cave[y][x - 1].feature];
                stair_map[at(y, x)] = (uint8_t)around;
                stair_map_walls[around]++;
            }
        };
        int last_y = std::min((int)rows - 1, 64), last_x = std::min((int)cols - 1, 196);
        stair_map_by_runs = area && gen_scratch->main_runs;
        if (stair_map_by_runs) {
            // Only the main area's grids can take one: its runs alone.
            for (int r = 0; r < gen_scratch->main_run_count; r++) {
                const gen_run &run = gen_scratch->main_runs[r];
                if (run.y >= 1 && run.y <= last_y)
                    map_run(run.y, std::max<int>(run.x0, 1), std::min<int>(run.x1, last_x));
            }
        } else {
            for (int y = 1; y <= last_y; y++)
                map_run(y, 1, last_x);
        }
        gen_scratch->stairs_mapped = true;
    }
    // Once the tries of one count of walls have all failed, the grids a try
    // could take are listed by the walls about them: a try's number then
    // stands for the m-th listed grid when it is below the m grids that have
    // walls enough, which is as likely as hitting one of them on the level,
    // and a count of walls that no grid has spares its tries.
    static std::vector<gen_coord> listed[5];
    bool counted = false;
    auto grids_with = [&](int need) {
        size_t n = 0;
        for (int k = std::max(need, 0); k <= 4; k++)
            n += listed[k].size();
        return n;
    };
    for (int n = 0; n < count; n++) {
        int need = walls;
        bool placed = false;
        while (!placed) {
            uint32_t fitting = counted ? (uint32_t)grids_with(need) : 0;
            int mapped_fitting = 0;
            for (int k = std::max(need, 0); k <= 4; k++)
                mapped_fitting += stair_map_walls[k];
            // With no grid that has walls enough, every try of the round
            // fails: its draws are made, their grids never looked at.
            if (!counted && !mapped_fitting && rows * cols > 1)
                grids.skip(STAIR_TRIES);
            bool may_place = counted ? fitting > 0 : mapped_fitting > 0;
            // The round's tries up to the first that finds a grid. No other
            // draw comes while they are made: in the table mode they step the
            // generator through a run of their own.
            int y = 0, x = 0, around = 0;
            uint32_t g = 0;
            auto try_round = [&](auto next) {
                for (int t = 0; t < STAIR_TRIES && may_place && rows * cols > 1; t++) {
                    g = next();
                    if (counted) {
                        if (g >= fitting)
                            continue;
                        int k = 4;
                        while (g >= listed[k].size())
                            g -= (uint32_t)listed[k--].size();
                        y = listed[k][g].y;
                        x = listed[k][g].x;
                        around = k;
                        return true;
                    }
                    uint8_t mapped = stair_map[g];
                    if (mapped == NO_STAIRS || mapped < need)
                        continue;
                    uint32_t row = cols > 1 ? by_row.quotient(g) : g;
                    y = (int)row;
                    x = (int)(g - row * cols);
                    around = mapped;
                    return true;
                }
                return false;
            };
            bool found;
            if (Rand_quick) {
                found = try_round([&] { return grids.next(); });
            } else {
                rand_table_run run;
                found = try_round([&] { return grids.next(run); });
            }
            if (found) {
                place_staircase(wpos, cave, y, x, feature);
                placed = true;
                // The grid's feature may have changed: it and the walls
                // about its neighbours are mapped anew.
                map_grid(y, x);
                for (int i = 0; i < 4; i++)
                    map_grid(y + orth_dy[i], x + orth_dx[i]);
                if (counted && stair_map[at(y, x)] == NO_STAIRS) {
                    listed[around][g] = listed[around].back();
                    listed[around].pop_back();
                }
            }
            if (placed)
                break;
            if (!counted && rows * cols > 1) {
                for (auto &l : listed)
                    l.clear();
                auto list_run = [&](int y, int x0, int x1) {
                    for (int x = x0; x <= x1; x++) {
                        uint8_t mapped = stair_map[at(y, x)];
                        if (mapped != NO_STAIRS)
                            listed[mapped].push_back({(uint8_t)y, (uint8_t)x});
                    }
                };
                // Only the main area's grids are ever mapped; its runs come
                // in the order of the rows, as the grids are listed.
                if (stair_map_by_runs && gen_scratch->main_runs) {
                    for (int r = 0; r < gen_scratch->main_run_count; r++) {
                        const gen_run &run = gen_scratch->main_runs[r];
                        if (run.y < (int)rows)
                            list_run(run.y, run.x0, std::min<int>(run.x1, (int)cols - 1));
                    }
                } else {
                    for (int y = 0; y < (int)rows; y++)
                        list_run(y, 0, (int)cols - 1);
                }
                counted = true;
            }
            if (need == 0) {
                server_log("Level (%d,%d,%d): no floor takes a staircase; %d left unplaced.\n",
                           wpos->wx, wpos->wy, wpos->wz, count - n);
                return;
            }
            need--;
        }
    }
}

static int fountain_draughts(int potion)
{
    switch (potion) {
    case 12: case 81: case 83: case 84:
        return damroll(1, 2);
    case 37: case 39: case 40: case 48: case 49: case 50: case 51: case 52: case 53: case 55:
    case 57: case 58: case 59: case 62:
        return damroll(1, 3);
    case 63:
        return 1;
    default:
        return damroll(1, 5);
    }
}

static void place_fountain(const worldpos *wpos, grid_cell_type *c, int y, int x)
{
    if (rand_int(100) + 1 < 20) {
        gen_cave_set_feat(wpos, y, x, FEAT_DRY_FOUNTAIN);
        return;
    }
    int depth = level_depth(wpos);
    int list[MAX_K_IDX];
    int n = 0;
    for (int i = 1; k_info && i < max_k_idx && i < MAX_K_IDX; i++) {
        const object_kind_type *k = &k_info[i];
        if ((k->tval != TV_POTION && k->tval != TV_POTION2) || k->level > depth || !(k->flags4 & TR4_FOUNTAIN))
            continue;
        if (k->tval == TV_POTION2) {
            list[n++] = k->sval + 64;
            continue;
        }
        if (depth <= 7 && k->sval >= 16 && k->sval <= 20)
            continue;
        if (depth < 20) {
            if (k->sval == 13)
                continue;
            if (k->cost == 0 && rand_int(100) < 50)
                continue;
        }
        list[n++] = k->sval;
    }
    if (!n)
        return;
    grid_special_type *sp = add_grid_special(c, SPECIAL_FOUNTAIN);
    if (!sp)
        return;
    int potion = rand_int(100) >= 20 ? list[rand_int(n)] : 0;
    sp->data.bytes[0] = (uint8_t)potion;
    sp->data.bytes[1] = (uint8_t)fountain_draughts(potion);
    sp->data.bytes[2] = 0;
    gen_cave_set_feat(wpos, y, x, FEAT_FOUNTAIN);
}

static void place_gate_pair(const worldpos *wpos, level_cave cave, int y, int x)
{
    int h = gen_scratch->height, w = gen_scratch->width;
    for (int t = 0; t < GATE_TRIES; t++) {
        int y2 = rand_int(h), x2 = rand_int(w);
        grid_cell_type *c2 = &cave[y2][x2];
        if ((y2 == y && x2 == x) || !empty_floor(c2) || c2->specials)
            continue;
        grid_cell_type *c = &cave[y][x];
        grid_special_type *a = add_grid_special(c, SPECIAL_GATE);
        if (!a)
            return;
        a->data.bytes[0] = (uint8_t)y2;
        a->data.bytes[1] = (uint8_t)x2;
        set_grid_feature(cave, y, x, FEAT_GATE);
        if (grid_special_type *b = add_grid_special(c2, SPECIAL_GATE)) {
            b->data.bytes[0] = (uint8_t)y;
            b->data.bytes[1] = (uint8_t)x;
            set_grid_feature(cave, y2, x2, FEAT_GATE);
        }
        return;
    }
    server_log("Level (%d,%d,%d): no grid for the far end of a gate; none is made.\n", wpos->wx,
               wpos->wy, wpos->wz);
}

void scatter_level_things(const worldpos *wpos, int set, int kind, int count, int Ind)
{
    level_cave cave = gen_level_cave(wpos);
    if (!gen_scratch || !cave || count <= 0)
        return;
    int h = gen_scratch->height, w = gen_scratch->width;
    int placed = 0;
    for (int tries = 0; tries < 999 && placed < count; tries++) {
        int y = rand_int(h), x = rand_int(w);
        grid_cell_type *c = &cave[y][x];
        if (!empty_floor(c) || (kind != ALLOC_TRAP && gen_feat_is(c->feature, FF_DOOR)))
            continue;
        bool room = (c->info & CELL_ROOM) != 0;
        if ((set == ALLOC_SET_CORRIDOR && room) || (set == ALLOC_SET_ROOM && !room))
            continue;
        placed++;
        switch (kind) {
        case ALLOC_RUBBLE:
            set_grid_feature(cave, y, x, FEAT_RUBBLE);
            break;
        case ALLOC_TRAP:
            place_random_trap(wpos, y, x);
            break;
        case ALLOC_GOLD:
            place_random_gold(wpos, y, x, 0);
            if (rand_int(100) <= 2)
                place_random_trap(wpos, y, x);
            break;
        case ALLOC_OBJECT:
            place_random_object(wpos, y, x, false, false, false, !gen_player_is_winner(Ind),
                                default_item_theme, 0, 0);
            if (rand_int(100) <= 1)
                place_random_trap(wpos, y, x);
            break;
        case ALLOC_GATE:
            if (!c->specials)
                place_gate_pair(wpos, cave, y, x);
            break;
        case ALLOC_FOUNTAIN:
            if (!c->specials)
                place_fountain(wpos, c, y, x);
            break;
        default:
            break;
        }
    }
}
