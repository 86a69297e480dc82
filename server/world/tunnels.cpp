/*
 * Cuts tunnels, wall veins, liquid and rivers into the cave of a level, guided by the shared
 * gen_scratch. A tunnel takes two passes: the walk records grids in the scratch lists and hardens
 * the walls it pierces, then build_tunnel turns the lists into floors and doors. Veins and streams
 * start near the middle and step along a direction until they leave the level. A river is a line
 * split again and again at random bends, its short pieces drawn one by one. River grids are
 * flagged CELL_VAULT, so a stream laid afterwards goes round them.
 */
#include "world/tunnels.h"

#include "core/log.h"
#include "core/rand.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/level_alloc.h"
#include "world/level_gen.h"
#include "world/level_util.h"
#include "world/traps.h"
#include "world/view.h"

#include <algorithm>
#include <cstdlib>

// Down, up, right, left. One of the two steps is zero, so swapping dy and dx gives the step
// sideways, which the tunnel uses to find the second grid of its width.
static const int orth_dy[4] = {1, -1, 0, 0};
static const int orth_dx[4] = {0, 0, 1, -1};
// Keypad directions 2, 8, 6, 4, 3, 1, 9, 7.
static const int key_dy[8] = {1, -1, 0, 0, 1, 1, -1, -1};
static const int key_dx[8] = {0, 0, 1, -1, 1, -1, 1, -1};

// Rivers halve their course this many times at most; a course that keeps
// bending back on itself is then drawn straight.
static constexpr int RIVER_MAX_NESTING = 40;

static int sign(int v) { return (v > 0) - (v < 0); }

// The direction towards (y2, x2), one axis of it when both differ.
template <class Step>
static void correct_dir(int *dr, int *dc, int y1, int x1, int y2, int x2, Step &step)
{
    *dr = sign(y2 - y1);
    *dc = sign(x2 - x1);
    if (*dr && *dc) {
        // The draw is spent only when both axes differ: 50 to 99 keeps the vertical step, 0 to 49
        // the horizontal one. The tunnel therefore never moves diagonally.
        if (rand_below(100, step) > 49)
            *dc = 0;
        else
            *dr = 0;
    }
}

template <class Step> static void rand_dir(int *dr, int *dc, Step &step)
{
    int k = rand_below(4, step);
    *dr = orth_dy[k];
    *dc = orth_dx[k];
}

// A full list drops the grid silently and the caller walks on. Each coordinate is kept in one
// byte, so it must lie within 0 to 255.
static void push(gen_coord *list, int32_t *count, int max, int y, int x)
{
    if (*count >= max)
        return;
    list[*count].y = (uint8_t)y;
    list[*count].x = (uint8_t)x;
    (*count)++;
}

// Both tests matter: a wall hardened to FEAT_WALL_SOLID beside an earlier opening keeps its room
// flag but no longer counts as one that may be pierced.
static bool is_room_wall(const grid_cell_type *c)
{
    return c->feature == outer_wall_feature && (c->info & CELL_ROOM);
}

// The tunnel's walk from (row1, col1) towards (row2, col2): the grids it
// digs, the walls it opens and its doors go to the scratch lists. Its draws
// are taken from `step`; nothing else draws while it walks.
template <class Step>
static void walk_tunnel(generation_scratch_type *s, level_cave cave, int row1, int col1, int row2,
                        int col2, Step step)
{
    // The dug grids and wall openings belong to this tunnel alone. door_count is not reset, so
    // door grids are added behind those already in the list.
    s->tunnel_count = 0;
    s->wall_count = 0;
    bool door_flag = false;
    int start_row = row1, start_col = col1;
    int dr, dc;
    correct_dir(&dr, &dc, row1, col1, row2, col2, step);
    // Set when the last step was refused by the grid ahead: until a draw
    // turns the tunnel, each step finds that same grid and is refused again,
    // with nothing changed.
    bool blocked = false;

    for (int steps = 0; row1 != row2 || col1 != col2; steps++) {
        if (steps > 2000)
            break;
        // Draws 0 to 29 turn the tunnel, about three steps in ten; otherwise it keeps its
        // direction.
        bool turn = rand_below(100, step) <= 29;
        if (blocked) {
            // Each step finds the grid that refused the last one until a
            // draw turns the tunnel; those steps make their draw alone.
            while (!turn && ++steps <= 2000)
                turn = rand_below(100, step) <= 29;
            // The step limit ran out before a turn came.
            if (!turn)
                break;
        }
        blocked = false;
        if (turn) {
            // A turn heads for the target again, but one in ten is replaced by a random direction,
            // which may even lead away from it.
            correct_dir(&dr, &dc, row1, col1, row2, col2, step);
            if (rand_below(100, step) < 10)
                rand_dir(&dr, &dc, step);
        }
        int tr = row1 + dr, tc = col1 + dc;
        bool stuck = true;
        // A step off the array is drawn anew up to 100 times; if none lands inside, the tunnel
        // ends where it stands, keeping what it has recorded.
        for (int guard = 0; guard < 100; guard++) {
            if (gen_in_array(tr, tc)) {
                stuck = false;
                break;
            }
            correct_dir(&dr, &dc, row1, col1, row2, col2, step);
            if (rand_below(100, step) < 10)
                rand_dir(&dr, &dc, step);
            tr = row1 + dr;
            tc = col1 + dc;
        }
        if (stuck)
            break;

        grid_cell_type *c = &cave[tr][tc];
        int feat = c->feature;
        // Permanent and hardened walls refuse the step: the position stays as it was, and only a
        // turn can get the tunnel past them.
        if (feat == FEAT_PERM_SOLID || feat == FEAT_PERM_INNER || feat == FEAT_WALL_SOLID) {
            blocked = true;
            continue;
        }
        if (is_room_wall(c)) {
            // A room wall is pierced only if the grid straight behind it is open to the tunnel;
            // otherwise it would break into a corner or run along inside the wall.
            int by = tr + dr, bx = tc + dc;
            if (by < 0 || by >= MAX_HGT || bx < 0 || bx >= MAX_WID) {
                blocked = true;
                continue;
            }
            const grid_cell_type *b = &cave[by][bx];
            if (b->feature == FEAT_PERM_SOLID || b->feature == FEAT_PERM_INNER ||
                is_room_wall(b) || b->feature == FEAT_WALL_SOLID) {
                blocked = true;
                continue;
            }
            row1 = tr;
            col1 = tc;
            // The opening is two grids wide: this grid and its neighbour
            // along the wall, unless that neighbour is the level's border.
            if (s->wall_count + 2 <= GEN_MAX_WALLS) {
                // The two grids take an even index and the odd one after it; beside the border the
                // same grid is entered twice. Since a pair goes in whole or not at all, wall_count
                // stays even, and build_tunnel can find a grid's partner from its index alone.
                int ny = row1 + dc, nx = col1 + dr;
                push(s->wall_grids, &s->wall_count, GEN_MAX_WALLS, row1, col1);
                if (cave[ny][nx].feature == FEAT_PERM_SOLID)
                    push(s->wall_grids, &s->wall_count, GEN_MAX_WALLS, row1, col1);
                else
                    push(s->wall_grids, &s->wall_count, GEN_MAX_WALLS, ny, nx);
            }
            // Outer walls within two grids of the opening are hardened, so neither this tunnel nor
            // a later one pierces the room right beside it. The opening itself is hardened too,
            // until build_tunnel lays its floor.
            for (int y = row1 - 2; y <= row1 + 2; y++)
                for (int x = col1 - 2; x <= col1 + 2; x++)
                    if (gen_in_array(y, x) && cave[y][x].feature == outer_wall_feature)
                        set_grid_feature(cave, y, x, FEAT_WALL_SOLID);
        } else if (c->info & CELL_ROOM) {
            // Room grids are crossed without being recorded, so the room's inside is left as it
            // is.
            row1 = tr;
            col1 = tc;
        } else if (gen_is_fill_feature(feat)) {
            row1 = tr;
            col1 = tc;
            push(s->tunnel_grids, &s->tunnel_count, GEN_MAX_TUNNELS, row1, col1);
            // The tunnel is two grids wide: going down (dr 1, dc 0) from (10, 20) the second grid
            // is (10, 21). It is dug only where it is still rock, so floors and room walls
            // alongside survive.
            int ny = row1 + dc, nx = col1 + dr;
            if (gen_in_array(ny, nx) &&
                (gen_is_fill_feature(cave[ny][nx].feature) || cave[ny][nx].feature == FEAT_GRANITE))
                push(s->tunnel_grids, &s->tunnel_count, GEN_MAX_TUNNELS, ny, nx);
            door_flag = false;
        } else {
            row1 = tr;
            col1 = tc;
            // Only the first grid of an open stretch becomes a door grid; the flag is cleared when
            // the tunnel next digs through rock.
            if (!door_flag) {
                push(s->door_grids, &s->door_count, GEN_MAX_DOORS, row1, col1);
                door_flag = true;
            }
            // Having met an open grid more than 10 rows or columns from its start, the tunnel ends
            // there with 85 percent chance, short of its target. The draw comes first and is spent
            // even when the tunnel is still near its start.
            if (rand_below(100, step) >= 15 &&
                (std::abs(row1 - start_row) > 10 || std::abs(col1 - start_col) > 10))
                break;
        }
    }

}

void build_tunnel(const worldpos *wpos, int row1, int col1, int row2, int col2)
{
    generation_scratch_type *s = gen_scratch;
    level_cave cave = gen_level_cave(wpos);
    if (!s || !cave || !gen_in_array(row1, col1))
        return;
    // In the table mode the walk steps the generator through a run of its
    // own.
    if (Rand_quick) {
        walk_tunnel(s, cave, row1, col1, row2, col2, [] { return rand_step(); });
    } else {
        rand_table_run run;
        walk_tunnel(s, cave, row1, col1, row2, col2, [&run] { return run.step(); });
    }

    // Floors are laid only after the walk has ended, so whatever they draw stays apart from the
    // walk's own sequence.
    for (int i = 0; i < s->tunnel_count; i++)
        place_random_floor(wpos, s->tunnel_grids[i].y, s->tunnel_grids[i].x);
    bool doors = !(s->flags1 & DF1_NO_DOORS);
    for (int i = 0; i < s->wall_count; i++) {
        int y = s->wall_grids[i].y, x = s->wall_grids[i].x;
        place_random_floor(wpos, y, x);
        // One wall grid in four gets a door. As a door on the first grid skips the second, an
        // opening of two grids has a door in 25 + 75 * 25 / 100, about 44 cases in 100.
        if (!doors || rand_int(100) > 24)
            continue;
        make_random_door(wpos, y, x);
        // The partner shares the pair: 4 goes with 5, and 5 with 4. It gets the same feature, so
        // both halves of the opening match.
        int j = (i & 1) ? i - 1 : i + 1;
        if (j >= s->wall_count)
            continue;
        int py = s->wall_grids[j].y, px = s->wall_grids[j].x;
        set_grid_feature(cave, py, px, cave[y][x].feature);
        apply_trap_chance(wpos, py, px);
        // After a door on the even grid its partner is done too; visiting it would lay floor over
        // the door just copied there. A door on the odd grid instead reaches back over the floor
        // already laid.
        if (!(i & 1))
            i++;
    }
}

// Called before a grid's feature is replaced, so that no secret door record stays behind on rock
// or liquid.
static void drop_disguise(grid_cell_type *c)
{
    if (!c->specials)
        return;
    if (grid_special_type *sp = find_grid_special(c, SPECIAL_SECRET_DOOR))
        remove_grid_special(c, sp);
}

// A start near the middle of the level, inside its border.
static bool pick_start(int *y, int *x)
{
    // For a level 66 high and 198 wide the draws give rows 23 to 43 and columns 84 to 114.
    // gen_scratch must be set. On a small level 1000 draws may all miss; the caller then lays
    // nothing.
    int h = gen_scratch->height, w = gen_scratch->width;
    for (int guard = 0; guard < 1000; guard++) {
        *y = rand_int(21) + h / 2 - 10;
        *x = rand_int(31) + w / 2 - 15;
        if (gen_in_level(*y, *x))
            return true;
    }
    return false;
}

// The vein's walk from (y, x) in direction dir, its draws taken from
// `step`: nothing else draws while it walks.
template <class Step>
static void walk_vein(level_cave cave, int y, int x, int dir, int feature, int chance, Step step)
{
    // rand_int(1) is 0 without a step; the vein's chance of treasure is one
    // n for the whole walk.
    const bool rolls = chance > 1;
    // A chance of 0 gives no treasure and 1 gives it on each grid, both without a draw; the 2
    // merely gives the unused object a valid range.
    const repeated_draw treasure(rolls ? (uint32_t)chance : 2u);
    while (gen_in_level(y, x)) {
        // Five grids are tried in the 5 by 5 square around each point. Draws outside the level do
        // not count as tries, and the guard ends the search where few grids lie inside.
        for (int tried = 0, guard = 0; tried < 5 && guard < 200; guard++) {
            int ty = y - 2 + rand_below(5, step), tx = x - 2 + rand_below(5, step);
            if (!gen_in_level(ty, tx))
                continue;
            // Counted before the feature is checked, so floor or a repeated grid uses up a try and
            // the vein comes out ragged.
            tried++;
            grid_cell_type *c = &cave[ty][tx];
            int f = c->feature;
            if (f != inner_wall_feature && f != outer_wall_feature && !gen_is_fill_feature(f))
                continue;
            if (gen_scratch->vault_protected && (c->info & CELL_VAULT))
                continue;
            drop_disguise(c);
            int nf = feature;
            // The treasure form of a vein is reached by adding to its feature number, 2 for sand
            // and 4 for the others, so these numbers must keep their spacing.
            if (chance && (rolls ? treasure.draw_by(step) : 0) == 0)
                nf += feature == FEAT_SAND ? 2 : 4;
            set_grid_feature(cave, ty, tx, nf);
        }
        y += key_dy[dir];
        x += key_dx[dir];
    }
}

void lay_wall_vein(const worldpos *wpos, int feature, int chance)
{
    level_cave cave = gen_level_cave(wpos);
    if (!gen_scratch || !cave)
        return;
    int y, x;
    if (!pick_start(&y, &x))
        return;
    // The direction is fixed for the whole vein, so each step moves it on and it must leave the
    // level in the end.
    int dir = rand_int(8);
    // In the table mode the walk steps the generator through a run of its
    // own.
    if (Rand_quick) {
        walk_vein(cave, y, x, dir, feature, chance, [] { return rand_step(); });
    } else {
        rand_table_run run;
        walk_vein(cave, y, x, dir, feature, chance, [&run] { return run.step(); });
    }
}

// Liquid never covers permanent floor: staircases, gates and shop entrances.
static bool liquid_spares(int feat)
{
    return gen_feat_is(feat, FF_FLOOR) && gen_feat_is_fixed(feat);
}

void lay_liquid(const worldpos *wpos, int feature, bool through_walls)
{
    level_cave cave = gen_level_cave(wpos);
    if (!gen_scratch || !cave)
        return;
    // Drawn before the start is chosen: 2 to 9 makes a winding stream, 0 and 1 a pool.
    int r = rand_int(10);
    int y, x;
    if (!pick_start(&y, &x))
        return;
    int dir = rand_int(8);
    if (r >= 2) {
        while (gen_in_level(y, x)) {
            // Nine tries in a 3 by 3 square, repeats included, usually leave some grids uncovered,
            // which gives the stream uneven banks.
            for (int tried = 0, guard = 0; tried < 9 && guard < 200; guard++) {
                int ty = y - 1 + rand_int(3), tx = x - 1 + rand_int(3);
                if (!gen_in_level(ty, tx))
                    continue;
                tried++;
                grid_cell_type *c = &cave[ty][tx];
                if ((c->info & CELL_VAULT) || liquid_spares(c->feature))
                    continue;
                if (!through_walls && gen_feat_is(c->feature, FF_WALL))
                    continue;
                drop_disguise(c);
                gen_cave_set_feat(wpos, ty, tx, feature);
            }
            y += key_dy[dir];
            x += key_dx[dir];
            // One step in twenty draws a new direction, possibly the same one; the stream ends
            // only by leaving the level.
            if (rand_int(20) == 0)
                dir = rand_int(8);
        }
        return;
    }
    if (feature != FEAT_DEEP_WATER && feature != FEAT_SHAL_LAVA)
        return;
    // The start is the top left corner of a square of side 6 to 15, so the pool spreads down and
    // to the right of it.
    int n = rand_int(10) + 6, e = n / 2;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            int ty = y + i, tx = x + j;
            if (!gen_in_level(ty, tx))
                continue;
            // Each quarter of the square has its own slanting bound, together a diamond. With n 6
            // and e 3 the rows are 2, 4, 6, 6, 4 and 2 grids wide. The bounds depend on e alone,
            // so an odd n covers no more than the even number below it.
            bool in;
            if (i >= e && j < e)
                in = i - j <= e;
            else if (i >= e)
                in = i + j <= 3 * e - 1;
            else if (j < e)
                in = i + j + 1 >= e;
            else
                in = j - i <= e;
            if (!in)
                continue;
            grid_cell_type *c = &cave[ty][tx];
            if (gen_feat_is_fixed(c->feature))
                continue;
            drop_disguise(c);
            gen_cave_set_feat(wpos, ty, tx, feature);
        }
}

static void draw_river_line(const worldpos *wpos, level_cave cave, int x1, int y1, int x2, int y2,
                            int deep, int edge, int w, int len)
{
    // The end point is left out, being the start of the next piece. With len 0 the loop does not
    // run, so there is no division by zero.
    for (int i = 0; i < len; i++) {
        int cy = y1 + (y2 - y1) * i / len, cx = x1 + (x2 - x1) * i / len;
        for (int ty = cy - w - 1; ty <= cy + w + 1; ty++)
            for (int tx = cx - w - 1; tx <= cx + w + 1; tx++) {
                if (!gen_in_array(ty, tx))
                    continue;
                grid_cell_type *c = &cave[ty][tx];
                // River grids already drawn are kept, so overlapping discs do not turn deep grids
                // into edge or the reverse.
                if (c->feature == deep || c->feature == edge)
                    continue;
                int d = approx_distance(cy, cx, ty, tx);
                // The reach is drawn anew for each grid, from w - 1 to w + 1, which frays the
                // banks. With w 1 the centre is always drawn, distance 1 in two cases of three,
                // and distance 2 in one of three, as edge.
                if (d > rand_int(3) + w - 1 || gen_feat_is(c->feature, FF_PERMANENT))
                    continue;
                gen_cave_set_feat(wpos, ty, tx, d > w ? edge : deep);
                if (deep == FEAT_SHAL_LAVA || deep == FEAT_DEEP_LAVA)
                    c->info |= CELL_GLOW;
                c->info |= CELL_VAULT;
            }
    }
}

static void river_segment(const worldpos *wpos, level_cave cave, int x1, int y1, int x2, int y2,
                          int deep, int edge, int w, int nesting)
{
    for (;;) {
        int len = approx_distance(y1, x1, y2, x2);
        if (len < 5 || nesting >= RIVER_MAX_NESTING) {
            draw_river_line(wpos, cave, x1, y1, x2, y2, deep, edge, w, len);
            return;
        }
        int gy = (y2 - y1) / 2, gx = (x2 - x1) / 2;
        // The height bends the middle sideways and the width bends it up or down. From (0, 0)
        // straight down to row 20, gy is 10 and oy an even number from -8 to 10, so the middle
        // falls on row 10, column oy. A zero half gives no bend and no draw.
        int oy = gy ? rand_int(std::abs(gy)) * 2 - std::abs(gy) + 2 : 0;
        int ox = gx ? rand_int(std::abs(gx)) * 2 - std::abs(gx) + 2 : 0;
        int mx = x1 + gx + oy, my = y1 + gy + ox;
        river_segment(wpos, cave, x1, y1, mx, my, deep, edge, w, nesting + 1);
        river_segment(wpos, cave, mx, my, x2, y2, deep, edge, w, nesting + 1);
        // One split in fifty sends out a branch a grid narrower. It runs from the bend along the
        // line from start to bend, to eight times that distance: start column 10 and bend 15 give
        // end column 50. The end is worked out before x1 and y1 are overwritten, and may lie off
        // the level, where drawing skips the grids.
        if (w > 0 && rand_int(50) == 0) {
            w--;
            x2 = x1 + 8 * (gx + oy);
            y2 = y1 + 8 * (gy + ox);
            x1 = mx;
            y1 = my;
            nesting++;
            continue;
        }
        return;
    }
}

// Coordinates are taken as x before y here, unlike the row-first order of the tunnels.
void draw_river_segment(const worldpos *wpos, int x1, int y1, int x2, int y2, int deep, int edge,
                        int width)
{
    level_cave cave = gen_level_cave(wpos);
    if (cave)
        river_segment(wpos, cave, x1, y1, x2, y2, deep, edge, width, 0);
}

void lay_river(const worldpos *wpos, int deep, int edge)
{
    if (!gen_scratch)
        return;
    int h = gen_scratch->height, w = gen_scratch->width;
    int y1, x1;
    // The river starts on one of the four sides, top, left, right or bottom, each equally likely.
    switch (rand_int(4)) {
    case 0: y1 = 1; x1 = rand_int(w - 2) + 2; break;
    case 1: y1 = rand_int(h - 2) + 2; x1 = 1; break;
    case 2: y1 = rand_int(h - 2) + 2; x1 = w - 1; break;
    default: y1 = h - 1; x1 = rand_int(w - 2) + 2; break;
    }
    // The end lies in the lower right quarter: rows 34 to 64 and columns 100 to 196 for a level of
    // 66 by 198. The width is 1 or 2.
    int y2 = rand_int(h / 2 - 2) + h / 2 + 1, x2 = rand_int(w / 2 - 2) + w / 2 + 1;
    draw_river_segment(wpos, x1, y1, x2, y2, deep, edge, rand_int(2) + 1);
}
