/*
 * Chooses and builds the rooms of a floor under construction. try_room rolls for a kind by depth
 * and the floor's flags, build_room_of_kind refuses kinds the floor may not have, and the chosen
 * builder rolls its size, claims blocks through reserve_room_blocks and only then writes floor,
 * walls and contents. The order within a builder matters: floor and room marks come first, walls
 * over them, then doors, monsters, traps and objects. The state shared by all steps is
 * gen_scratch, which holds the depth, the blocks in use and the room centres, along with the
 * current inner and outer wall features.
 */
#include "world/rooms.h"

#include "core/rand.h"
#include "data/config.h"
#include "monster/monster.h"
#include "monster/monster_place.h"
#include "object/object_make.h"
#include "world/cave.h"
#include "world/level_alloc.h"
#include "world/level_gen.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/traps.h"
#include "world/tunnels.h"
#include "world/vaults.h"
#include "world/view.h"

#include <algorithm>
#include <cstdlib>

// The shallowest depth for each kind, indexed by kind: build_room_of_kind refuses kind 5 above
// depth 5. Entry 0 only fills the place of kind 0, which is refused before the table is read.
const int room_kind_table[ROOM_KINDS] = {0, 1, 1, 3, 3, 5, 5, 5, 10, 1, 3, 10, 10};
// Above 0, try_room offers this kind before any roll; if it is refused the usual choice follows.
int forced_room_kind = 0;

// Every write of a room goes through these, so no room, however placed,
// reaches past the floor: its features, monsters, objects and traps stay
// inside the floor's border, its marks on the floor (the border is the wall
// of a room beside it).
static grid_cell_type *cell_at(const worldpos *wpos, int y, int x)
{
    // Null stands both for a level without a cave and for a grid off the floor, so callers must
    // test it before they use the cell.
    level_cave cave = gen_level_cave(wpos);
    if (!cave || !gen_in_floor(y, x))
        return nullptr;
    return &cave[y][x];
}

static void room_floor(const worldpos *wpos, int y, int x, uint16_t bits)
{
    grid_cell_type *c = cell_at(wpos, y, x);
    if (!c)
        return;
    // On the floor's border only the bits are written: the feature there stays, but the grid still
    // counts as part of the room.
    if (gen_in_level(y, x))
        place_random_floor(wpos, y, x);
    c->info |= bits;
}

// Walls of the plain rooms are written directly.
static void room_wall(const worldpos *wpos, int y, int x, int feat)
{
    if (gen_in_level(y, x) && cell_at(wpos, y, x))
        set_grid_feature(gen_level_cave(wpos), y, x, feat);
}

// Like room_wall in its limits, but the feature goes through gen_cave_set_feat instead of straight
// into the grid.
static void room_set_feat(const worldpos *wpos, int y, int x, int feat)
{
    if (gen_in_level(y, x) && cell_at(wpos, y, x))
        gen_cave_set_feat(wpos, y, x, feat);
}

static void room_random_floor(const worldpos *wpos, int y, int x)
{
    if (gen_in_level(y, x))
        place_random_floor(wpos, y, x);
}

static bool grid_is_floor(const worldpos *wpos, int y, int x)
{
    grid_cell_type *c = cell_at(wpos, y, x);
    return c && gen_feat_is(c->feature, FF_FLOOR);
}

static uint16_t room_bits(bool lit) { return (uint16_t)(CELL_ROOM | (lit ? CELL_GLOW : 0)); }

static void room_secret_door(const worldpos *wpos, int y, int x)
{
    if (gen_in_level(y, x))
        make_secret_door(wpos, y, x);
}

void place_room_object(const worldpos *wpos, int y, int x, int Ind)
{
    if (!gen_in_level(y, x))
        return;
    place_random_object(wpos, y, x, false, false, false, !gen_player_is_winner(Ind),
                        default_item_theme, 0, 0);
}

static void room_trap(const worldpos *wpos, int y, int x)
{
    if (gen_in_level(y, x))
        place_random_trap(wpos, y, x);
}

// Claims the blocks for a room of xsize by ysize about block (by, bx) and gives its centre in *x
// and *y. On false nothing has been claimed, so the caller may simply give up; on true the blocks
// stay taken whatever the caller builds.
bool reserve_room_blocks(const worldpos *wpos, int xsize, int ysize, bool crowd, int by, int bx,
                         int *x, int *y)
{
    generation_scratch_type *s = gen_scratch;
    if (!s || xsize < 1 || ysize < 1)
        return false;
    int by_n = (ysize - 1) / GEN_BLOCK_SIZE + 1;
    int bx_n = (xsize - 1) / GEN_BLOCK_SIZE + 1;
    // An odd count of blocks lies evenly about by, an even one reaches one further down: 3 blocks
    // at by 4 are 3 to 5, 2 blocks are 4 and 5.
    int by1 = by + by_n / 2 - by_n + 1, by2 = by + by_n / 2;
    int bx1 = bx + bx_n / 2 - bx_n + 1, bx2 = bx + bx_n / 2;
    if (by1 < 0 || bx1 < 0 || by2 >= s->block_rows || bx2 >= s->block_cols)
        return false;
    for (int r = by1; r <= by2; r++)
        for (int c = bx1; c <= bx2; c++)
            if (s->block_used[r][c])
                return false;

    *y = (22 * by - (by_n % 2) * 11 + 22) / 2;
    *x = (22 * bx - (bx_n % 2) * 11 + 22) / 2;
    // With the list of centres full the room is still built, but its centre is not recorded.
    if (s->room_count < GEN_MAX_ROOMS) {
        s->room_centres[s->room_count].y = (uint8_t)*y;
        s->room_centres[s->room_count].x = (uint8_t)*x;
        s->room_count++;
    }
    for (int r = by1; r <= by2; r++)
        for (int c = bx1; c <= bx2; c++)
            s->block_used[r][c] = 1;
    if (crowd)
        s->crowded = 1;

    level_cave cave = gen_level_cave(wpos);
    if (!cave)
        return true;
    // A room dropped across several separate stretches of open ground (a
    // cave, a destroyed area) would cut them apart: it clears its area first
    // so that it joins them.
    int y1 = *y - ysize / 2 - 1, y2 = *y + ysize / 2 + 1;
    int x1 = *x - xsize / 2 - 1, x2 = *x + xsize / 2 + 1;
    auto open = [&](int gy, int gx) {
        return gen_in_level(gy, gx) && gen_feat_is(cave[gy][gx].feature, FF_FLOOR);
    };
    bool state = open(y2, x1 - 1);
    int changes = 0;
    auto visit = [&](int gy, int gx) {
        bool o = open(gy, gx);
        if (o != state)
            changes++;
        state = o;
    };
    // The walk goes clockwise round the area, one grid outside it and without the corners, and
    // counts each change between floor and anything else. A single stretch of open ground beside
    // the room accounts for two changes, two separate stretches for four.
    for (int gx = x1; gx <= x2; gx++)
        visit(y1 - 1, gx);
    for (int gy = y1; gy <= y2; gy++)
        visit(gy, x2 + 1);
    for (int gx = x2; gx >= x1; gx--)
        visit(y2 + 1, gx);
    for (int gy = y2; gy >= y1; gy--)
        visit(gy, x1 - 1);
    // No change or two leave the ground as it is; any other count turns the whole area to floor
    // before the room is drawn on it.
    if (changes != 0 && changes != 2)
        for (int gy = y1; gy <= y2; gy++)
            for (int gx = x1; gx <= x2; gx++)
                if (gen_in_level(gy, gx))
                    place_random_floor(wpos, gy, gx);
    return true;
}

// Each batch is nine tries, and a try that lands on a wall or an occupied grid is spent, so small
// chambers fill up and the rest of the tries come to nothing. Four batches are 36 tries.
void place_guard_monsters(const worldpos *wpos, int y, int x, int batches)
{
    int depth = gen_scratch ? gen_scratch->depth : worldpos_depth(wpos);
    for (int b = 0; b < batches; b++)
        for (int t = 0; t < 9; t++) {
            int ny, nx;
            scatter(wpos, &ny, &nx, y, x, 1, 0);
            grid_cell_type *c = cell_at(wpos, ny, nx);
            if (!c || !gen_feat_is(c->feature, FF_FLOOR) || c->occupant)
                continue;
            // spawn_level is shared with all other monster placing. It is raised to two below the
            // floor's depth, 12 at depth 10, for this one call and must be put back at once, or
            // later monsters would be chosen by it too.
            int16_t saved = spawn_level;
            spawn_level = (int16_t)(depth + 2);
            place_level_monster(wpos, ny, nx, true, true);
            spawn_level = saved;
        }
}

void place_nearby_traps(const worldpos *wpos, int y, int x, int dy, int dx, int n)
{
    for (int i = 0; i < n; i++)
        for (int guard = 0; guard < 100; guard++) {
            // The range is even on both sides: dy 4 gives rows y - 4 to y + 4. A pick outside the
            // level is drawn again, at most 100 times, so a room at the edge cannot hold the loop.
            int ty = y - dy + rand_int(2 * dy + 1), tx = x - dx + rand_int(2 * dx + 1);
            if (!gen_in_level(ty, tx))
                continue;
            place_random_trap(wpos, ty, tx);
            break;
        }
}

void scatter_room_treasure(const worldpos *wpos, int y, int x, int n, int Ind)
{
    for (int i = 0; i < n; i++) {
        int tries = 0;
        // Only picks inside the level count towards the 11 tries; guard ends the loop where nearly
        // all picks fall outside. When no free floor is found the item is left out, so n is an
        // upper limit.
        for (int guard = 0; tries < 11 && guard < 200; guard++) {
            int ty = y - 2 + rand_int(5), tx = x - 3 + rand_int(7);
            if (!gen_in_level(ty, tx))
                continue;
            tries++;
            grid_cell_type *c = cell_at(wpos, ty, tx);
            if (!c || !gen_feat_is(c->feature, FF_FLOOR) || c->first_object ||
                gen_feat_is(c->feature, FF_PERMANENT))
                continue;
            // Rolls 75 to 99 give gold, one in four; the rest give an object.
            if (rand_int(100) > 74)
                place_random_gold(wpos, ty, tx, 0);
            else
                place_room_object(wpos, ty, tx, Ind);
            break;
        }
    }
}

// A bent distance from the centre. s1 over s2 bends it near the axes and s4 over s3 near the
// diagonals; negative s1 or s4 shorten the distance, so the room bulges there. s2 and s3 must not
// be 0.
int shape_distance(int dy, int dx, int s1, int s2, int s3, int s4)
{
    dy = std::abs(dy);
    dx = std::abs(dx);
    // This case also takes dx 0, and the next one dy 0, so the divisions by dy and dx below only
    // meet values above 0. Example: dy 4, dx 1, s1 8, s2 4 gives 4 + 8 / 4 = 6.
    if (dy >= 2 * dx)
        return dy + s1 * dx / s2;
    if (dx >= 2 * dy)
        return dx + s1 * dy / s2;
    // 128 / 181 is close to one over the square root of two: dy 3 and dx 3 give 768 / 181 = 4
    // before the s4 term is added.
    return (dy + dx) * 128 / 181 + s4 * (dx * dx / (s3 * dy) + dy * dy / (s3 * dx));
}

// Walked with a list of its own rather than by recursion, so a large open
// area cannot run the stack out.
void mark_room_flood(const worldpos *wpos, int x, int y, bool lit, int x1, int y1, int x2, int y2)
{
    level_cave cave = gen_level_cave(wpos);
    if (!cave)
        return;
    static gen_coord stack[MAX_HGT * MAX_WID];
    int top = 0;
    stack[top++] = gen_coord{(uint8_t)std::clamp(y, 0, 255), (uint8_t)std::clamp(x, 0, 255)};
    while (top > 0) {
        gen_coord g = stack[--top];
        int gy = g.y, gx = g.x;
        if (!gen_in_level(gy, gx))
            continue;
        grid_cell_type *c = &cave[gy][gx];
        // CELL_ROOM doubles as the visited mark. A grid can be listed by several neighbours before
        // it is taken up, and this test drops the repeats; it also stops the flood at once if the
        // starting grid is already marked.
        if (c->info & CELL_ROOM)
            continue;
        c->info |= CELL_ROOM;
        if (!gen_feat_is(c->feature, FF_FLOOR)) {
            // Kept before the feature is overwritten, since the lighting test below still has to
            // know that the wall was granite.
            bool granite = c->feature == FEAT_GRANITE;
            if (granite)
                set_grid_feature(cave, gy, gx, outer_wall_feature);
            if (lit && (granite || c->feature == FEAT_PERM_INNER))
                c->info |= CELL_GLOW;
            // Anything but floor is marked as the room's edge and not passed, so the flood stays
            // within walls.
            continue;
        }
        if (lit)
            c->info |= CELL_GLOW;
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                int ny = gy + dy, nx = gx + dx;
                if ((!dy && !dx) || nx < x1 || nx > x2 || ny < y1 || ny > y2 ||
                    !gen_in_level(ny, nx))
                    continue;
                if (cave[ny][nx].info & CELL_ROOM)
                    continue;
                // Grids are marked when taken from the list, not when put on it, so repeats use up
                // places as well; the bound keeps writes inside the array.
                if (top < MAX_HGT * MAX_WID)
                    stack[top++] = gen_coord{(uint8_t)ny, (uint8_t)nx};
            }
    }
}

static int gen_depth() { return gen_scratch ? gen_scratch->depth : 0; }

// Whether a room of the rectangular kinds is lit: always on the first level,
// less often the deeper it lies, never below 25 levels.
static bool ordinary_room_lit() { return rand_int(25) + 1 >= gen_depth(); }

// Whether a round or shaped room is lit: five chances in the depth.
static bool round_room_lit()
{
    // Down to depth 5 the roll cannot exceed 5 and the room is lit; at depth 20 it is lit one time
    // in four. Depth 0 is rolled as 1, so the range is never empty.
    int depth = gen_depth();
    return rand_int(depth > 0 ? depth : 1) + 1 <= 5;
}

// room_floor at every grid of rows y1 to y2, columns x1 to x2, row by row.
static void room_floor_rect(const worldpos *wpos, int y1, int x1, int y2, int x2, uint16_t bits)
{
    level_cave cave = gen_level_cave(wpos);
    if (cave && gen_floor_mix_straight(wpos)) {
        // On the floor being built, a row at a time: the grids inside its
        // border draw their floor in turn, as room_floor grid by grid draws
        // it, and every grid of the floor takes the bits.
        const gen_rect in = gen_level_rect();
        const int rows = std::min(gen_scratch->height, MAX_HGT),
                  cols = std::min(gen_scratch->width, MAX_WID);
        // Two nested ranges: y_lo to y_hi and x_lo to x_hi cover the floor with its border and
        // take the bits, while fx_lo to fx_hi leave out the border and take new floor.
        const int y_lo = std::max(y1, 0), y_hi = std::min(y2, rows - 1);
        const int x_lo = std::max(x1, 0), x_hi = std::min(x2, cols - 1);
        const int fx_lo = std::max(x_lo, in.x_lo), fx_hi = std::min(x_hi, in.x_hi);
        uint8_t feats[MAX_WID];
        for (int y = y_lo; y <= y_hi; y++) {
            if (y >= in.y_lo && y <= in.y_hi && fx_lo <= fx_hi) {
                for (int x = fx_lo; x <= fx_hi; x++)
                    feats[x - fx_lo] = (uint8_t)floor_feature_mix[rand_int(100)];
                set_grid_row_features(cave, y, fx_lo, fx_hi - fx_lo + 1, feats);
            }
            grid_cell_type *row = cave[y];
            for (int x = x_lo; x <= x_hi; x++)
                row[x].info |= bits;
        }
        return;
    }
    // The general way, grid by grid, when the straight one is not offered; room_floor does the
    // clipping here.
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            room_floor(wpos, y, x, bits);
}

// The inside of a rectangle and its ring get floor and room bits.
static void rect_floor(const worldpos *wpos, int y1, int x1, int y2, int x2, uint16_t bits)
{
    room_floor_rect(wpos, y1 - 1, x1 - 1, y2 + 1, x2 + 1, bits);
}

// The ring lies one grid outside the given rectangle, so y1 to y2 and x1 to x2 are the inside.
// Both loops write the corners, with the same feature.
static void rect_ring(const worldpos *wpos, int y1, int x1, int y2, int x2, int feat)
{
    for (int y = y1 - 1; y <= y2 + 1; y++) {
        room_wall(wpos, y, x1 - 1, feat);
        room_wall(wpos, y, x2 + 1, feat);
    }
    for (int x = x1 - 1; x <= x2 + 1; x++) {
        room_wall(wpos, y1 - 1, x, feat);
        room_wall(wpos, y2 + 1, x, feat);
    }
}

static void rect_inside_floor(const worldpos *wpos, int y1, int x1, int y2, int x2)
{
    // Bits 0 add nothing and take nothing away, so room and light marks set earlier stay.
    room_floor_rect(wpos, y1, x1, y2, x2, 0);
}

static void build_plain_room(const worldpos *wpos, int by, int bx)
{
    bool lit = ordinary_room_lit() || rand_int(100) < 2;
    // The inside comes to j + 2 rows and i + k + 4 columns: 4 to 9 rows, since j runs from 2 to 7,
    // and 4 to 24 columns.
    int a = rand_int(4) + 1, i = rand_int(11), j = rand_int(3) + a + 1, k = rand_int(11);
    int yc, xc;
    if (!reserve_room_blocks(wpos, i + k + 5, j + 3, false, by, bx, &xc, &yc))
        return;
    int y1 = yc - (j + 1) / 2, y2 = yc + (j + 2) / 2;
    int x1 = xc - (i + k + 3) / 2, x2 = xc + (i + k + 4) / 2;
    // Keeps the right and bottom walls, one grid further out, no further than column 197 and row
    // 65.
    x2 = std::min(x2, 196);
    y2 = std::min(y2, 64);
    rect_floor(wpos, y1, x1, y2, x2, room_bits(lit));
    rect_ring(wpos, y1, x1, y2, x2, outer_wall_feature);
    // One room in 20 gets a pillar on every other grid. Only the others roll again, and one in 50
    // of those gets pillars along its inner edge, beginning two grids from the corners.
    if (rand_int(20) == 0) {
        for (int y = y1; y <= y2; y += 2)
            for (int x = x1; x <= x2; x += 2)
                room_wall(wpos, y, x, inner_wall_feature);
    } else if (rand_int(50) == 0) {
        for (int y = y1 + 2; y <= y2 - 2; y += 2) {
            room_wall(wpos, y, x1, inner_wall_feature);
            room_wall(wpos, y, x2, inner_wall_feature);
        }
        for (int x = x1 + 2; x <= x2 - 2; x += 2) {
            room_wall(wpos, y1, x, inner_wall_feature);
            room_wall(wpos, y2, x, inner_wall_feature);
        }
    }
}

// Two rectangles, each opening the other's wall where they cross.
static void draw_two_rects(const worldpos *wpos, const int a[4], const int b[4], bool lit)
{
    // Each array holds y1, x1, y2, x2 of an inside.
    rect_floor(wpos, a[0], a[1], a[2], a[3], room_bits(lit));
    rect_floor(wpos, b[0], b[1], b[2], b[3], room_bits(lit));
    rect_ring(wpos, a[0], a[1], a[2], a[3], outer_wall_feature);
    rect_ring(wpos, b[0], b[1], b[2], b[3], outer_wall_feature);
    // Must come after both rings: each ring has just cut through the other rectangle, and laying
    // the insides again removes those pieces. What remains is the outline of the joined shape.
    rect_inside_floor(wpos, a[0], a[1], a[2], a[3]);
    rect_inside_floor(wpos, b[0], b[1], b[2], b[3]);
}

static void build_overlapping_room(const worldpos *wpos, int by, int bx)
{
    bool lit = ordinary_room_lit();
    int yc, xc;
    if (!reserve_room_blocks(wpos, 25, 11, false, by, bx, &xc, &yc))
        return;
    // Both rectangles hold the nine grids about the centre, so they always cross. With walls the
    // furthest reach is 5 rows and 12 columns from the centre, just the 11 by 25 reserved above.
    int a[4], b[4];
    a[0] = yc - 1 - rand_int(4);
    a[2] = yc + 1 + rand_int(3);
    a[1] = xc - 1 - rand_int(11);
    a[3] = xc + 1 + rand_int(10);
    b[0] = yc - 1 - rand_int(3);
    b[2] = yc + 1 + rand_int(4);
    b[1] = xc - 1 - rand_int(10);
    b[3] = xc + 1 + rand_int(11);
    draw_two_rects(wpos, a, b, lit);
}

// Inner walls in the eight grids around the centre, and one of the four
// beside it chosen at random (in *y, *x) for the way in.
static void wall_ring_around(const worldpos *wpos, int yc, int xc, int *y, int *x)
{
    for (int ry = yc - 1; ry <= yc + 1; ry++)
        for (int rx = xc - 1; rx <= xc + 1; rx++)
            if (ry != yc || rx != xc)
                room_wall(wpos, ry, rx, inner_wall_feature);
    static const int dy[4] = {-1, 1, 0, 0}, dx[4] = {0, 0, -1, 1};
    int d = rand_int(4);
    *y = yc + dy[d];
    *x = xc + dx[d];
}

static void build_cross_room(const worldpos *wpos, int by, int bx, int Ind)
{
    bool lit = ordinary_room_lit();
    int yc, xc;
    if (!reserve_room_blocks(wpos, 25, 11, false, by, bx, &xc, &yc))
        return;
    // The upright arm is 3 columns wide and 7 or 9 rows long, the level arm 3 rows high and 7 to
    // 23 columns long.
    int e = rand_int(2), f = rand_int(9);
    int v[4] = {yc - 3 - e, xc - 1, yc + 3 + e, xc + 1};
    int h[4] = {yc - 1, xc - 3 - f, yc + 1, xc + 3 + f};
    draw_two_rects(wpos, v, h, lit);
    int in = inner_wall_feature;
    // Roll 0 leaves the cross open; 1 fills the crossing, 2 makes it a guarded cell with an
    // object, 3 may set walls in or about it.
    switch (rand_int(4)) {
    case 1:
        for (int y = yc - 1; y <= yc + 1; y++)
            for (int x = xc - 1; x <= xc + 1; x++)
                room_wall(wpos, y, x, in);
        break;
    case 2: {
        int dy, dx;
        // Despite their names dy and dx receive the grid itself, not an offset, so they go to the
        // door as they are.
        wall_ring_around(wpos, yc, xc, &dy, &dx);
        room_secret_door(wpos, dy, dx);
        place_room_object(wpos, yc, xc, Ind);
        place_guard_monsters(wpos, yc, xc, rand_int(2) + 3);
        if (rand_int(100) < 50)
            room_trap(wpos, yc, xc);
        place_nearby_traps(wpos, yc, xc, 4, 4, rand_int(3) + 2);
        break;
    }
    case 3:
        // Each further choice is rolled only when the one before failed: 9 in 27 for the narrowed
        // arms, 6 for the plus, 4 for the single pillar, and 8 leave the crossing bare.
        if (rand_int(3) == 0) {
            for (int sy = -1; sy <= 1; sy += 2)
                for (int sx = -1; sx <= 1; sx += 2) {
                    // Row and column 2 from the centre are walled except in the middle of each
                    // arm, so every arm has a neck one grid wide. The four secret doors below
                    // stand in exactly those necks.
                    room_wall(wpos, yc + sy, xc + 2 * sx, in);
                    room_wall(wpos, yc + 2 * sy, xc + sx, in);
                }
            if (rand_int(3) == 0) {
                room_secret_door(wpos, yc, xc - 2);
                room_secret_door(wpos, yc, xc + 2);
                room_secret_door(wpos, yc - 2, xc);
                room_secret_door(wpos, yc + 2, xc);
            }
        } else if (rand_int(3) == 0) {
            room_wall(wpos, yc, xc, in);
            room_wall(wpos, yc - 1, xc, in);
            room_wall(wpos, yc + 1, xc, in);
            room_wall(wpos, yc, xc - 1, in);
            room_wall(wpos, yc, xc + 1, in);
        } else if (rand_int(3) == 0) {
            room_wall(wpos, yc, xc, in);
        }
        break;
    default:
        break;
    }
}

// Puts a door in the middle of one side of the inner ring. The offsets 3 and 10 are those of the
// ring build_walled_inner_room draws and must change with it.
void place_inner_room_door(const worldpos *wpos, int yc, int xc)
{
    switch (rand_int(4)) {
    case 0: room_secret_door(wpos, yc - 3, xc); break;
    case 1: room_secret_door(wpos, yc + 3, xc); break;
    case 2: room_secret_door(wpos, yc, xc - 10); break;
    default: room_secret_door(wpos, yc, xc + 10); break;
    }
}

static void pillar3(const worldpos *wpos, int yc, int x1, int x2)
{
    for (int y = yc - 1; y <= yc + 1; y++)
        for (int x = x1; x <= x2; x++)
            room_wall(wpos, y, x, inner_wall_feature);
}

void build_walled_inner_room(const worldpos *wpos, int yc, int xc, bool lit)
{
    // The outer wall stands 5 rows and 12 columns from the centre, the inner one 3 and 10, which
    // leaves a corridor one grid wide between them.
    rect_floor(wpos, yc - 4, xc - 11, yc + 4, xc + 11, room_bits(lit));
    rect_ring(wpos, yc - 4, xc - 11, yc + 4, xc + 11, outer_wall_feature);
    rect_ring(wpos, yc - 2, xc - 9, yc + 2, xc + 9, inner_wall_feature);
}

static void build_inner_room(const worldpos *wpos, int by, int bx, int Ind)
{
    bool lit = ordinary_room_lit();
    int yc, xc;
    if (!reserve_room_blocks(wpos, 25, 11, false, by, bx, &xc, &yc))
        return;
    int in = inner_wall_feature;
    build_walled_inner_room(wpos, yc, xc, lit);
    // The inner room is one of five: guards alone, a cell within it, pillars, a checkerboard, or
    // four quarters. The last sets its own doors, the others take one from place_inner_room_door.
    switch (rand_int(5)) {
    case 0:
        place_inner_room_door(wpos, yc, xc);
        place_guard_monsters(wpos, yc, xc, 1);
        break;
    case 1: {
        place_inner_room_door(wpos, yc, xc);
        int ly, lx;
        wall_ring_around(wpos, yc, xc, &ly, &lx);
        // Replaces one of the eight walls just set about the centre with a feature from 33 to 39,
        // so the cell has a way in.
        room_wall(wpos, ly, lx, 33 + rand_int(7));
        apply_trap_chance(wpos, ly, lx);
        place_guard_monsters(wpos, yc, xc, rand_int(3) + 3);
        grid_cell_type *c = cell_at(wpos, yc, xc);
        bool stair = false;
        // One time in five, if the centre is free floor, stairs are tried. With both ways allowed
        // it is an even choice, with one that one, and with none the object is placed after all.
        if (rand_int(100) > 79 && c && gen_feat_is(c->feature, FF_FLOOR) && !c->first_object &&
            !gen_feat_is(c->feature, FF_PERMANENT)) {
            bool up = can_go_up_from(wpos, 1), down = can_go_down_from(wpos, 1);
            if (up || down) {
                int feat = up && !down   ? FEAT_UP_STAIR
                           : down && !up ? FEAT_DOWN_STAIR
                           : rand_int(100) > 49 ? FEAT_UP_STAIR
                                                : FEAT_DOWN_STAIR;
                room_set_feat(wpos, yc, xc, feat);
                stair = true;
            }
        }
        if (!stair)
            place_room_object(wpos, yc, xc, Ind);
        place_nearby_traps(wpos, yc, xc, 4, 10, rand_int(3) + 3);
        break;
    }
    case 2:
        place_inner_room_door(wpos, yc, xc);
        pillar3(wpos, yc, xc - 1, xc + 1);
        // Half the time two more blocks flank the first, both moved outward by the same 0 or 1, so
        // the room stays even.
        if (rand_int(2) == 0) {
            int g = rand_int(2);
            pillar3(wpos, yc, xc - g - 6, xc - g - 4);
            pillar3(wpos, yc, xc + g + 4, xc + g + 6);
        }
        if (rand_int(3) == 0) {
            // Walls off a box about the centre row. The middle block parts it into a left and a
            // right cell, and each gets its own secret door, in the upper or the lower wall by
            // chance.
            for (int x = xc - 5; x <= xc + 5; x++) {
                room_wall(wpos, yc - 1, x, in);
                room_wall(wpos, yc + 1, x, in);
            }
            room_wall(wpos, yc, xc - 5, in);
            room_wall(wpos, yc, xc + 5, in);
            room_secret_door(wpos, yc - 1 + 2 * rand_int(2), xc - 3);
            room_secret_door(wpos, yc - 1 + 2 * rand_int(2), xc + 3);
            int n = rand_int(2) + 1;
            place_guard_monsters(wpos, yc, xc - 2, n);
            place_guard_monsters(wpos, yc, xc + 2, n);
            if (rand_int(3) == 0)
                place_room_object(wpos, yc, xc - 2, Ind);
            if (rand_int(3) == 0)
                place_room_object(wpos, yc, xc + 2, Ind);
        }
        break;
    case 3:
        place_inner_room_door(wpos, yc, xc);
        for (int y = yc - 2; y <= yc + 2; y++)
            for (int x = xc - 9; x <= xc + 9; x++)
                if ((y + x) & 1)
                    room_wall(wpos, y, x, in);
        place_guard_monsters(wpos, yc, xc - 5, rand_int(3) + 1);
        place_guard_monsters(wpos, yc, xc + 5, rand_int(3) + 1);
        // The two lots of traps reach from column xc - 11 to xc + 5 and from xc - 5 to xc + 11,
        // overlapping in the middle.
        for (int n = rand_int(3) + 1; n > 0; n--)
            room_trap(wpos, yc - 2 + rand_int(5), xc - 11 + rand_int(17));
        for (int n = rand_int(3) + 1; n > 0; n--)
            room_trap(wpos, yc - 2 + rand_int(5), xc - 5 + rand_int(17));
        scatter_room_treasure(wpos, yc, xc, 3, Ind);
        break;
    default: {
        // One upright and one level wall through the centre part the inner room into quarters. The
        // secret doors come in mirrored sets of four, in the side walls or in the upper and lower
        // ones.
        for (int y = yc - 2; y <= yc + 2; y++)
            room_wall(wpos, y, xc, in);
        for (int x = xc - 9; x <= xc + 9; x++)
            room_wall(wpos, yc, x, in);
        if (rand_int(100) > 49) {
            int e = rand_int(3) + 1;
            room_secret_door(wpos, yc + e, xc - 10);
            room_secret_door(wpos, yc - e, xc - 10);
            room_secret_door(wpos, yc + e, xc + 10);
            room_secret_door(wpos, yc - e, xc + 10);
        } else {
            int e = rand_int(10) + 1;
            room_secret_door(wpos, yc - 3, xc - e);
            room_secret_door(wpos, yc - 3, xc + e);
            room_secret_door(wpos, yc + 3, xc - e);
            room_secret_door(wpos, yc + 3, xc + e);
        }
        scatter_room_treasure(wpos, yc, xc, rand_int(2) + 3, Ind);
        // One call for each quarter, with 1 to 4 batches of its own, so the quarters are guarded
        // unevenly.
        place_guard_monsters(wpos, yc + 1, xc - 4, rand_int(4) + 1);
        place_guard_monsters(wpos, yc + 1, xc + 4, rand_int(4) + 1);
        place_guard_monsters(wpos, yc - 1, xc - 4, rand_int(4) + 1);
        place_guard_monsters(wpos, yc - 1, xc + 4, rand_int(4) + 1);
        break;
    }
    }
}

static void build_circular_room(const worldpos *wpos, int by, int bx)
{
    bool lit = round_room_lit();
    int r = rand_int(10);
    int yc, xc;
    if (!reserve_room_blocks(wpos, 2 * r + 1, 2 * r + 1, false, by, bx, &xc, &yc))
        return;
    for (int y = yc - r; y <= yc + r; y++)
        for (int x = xc - r; x <= xc + r; x++) {
            grid_cell_type *c = cell_at(wpos, y, x);
            if (!c)
                continue;
            // Grids at distance r become wall and nearer ones floor; further ones are left
            // untouched, so the corners of the square keep their old ground. A radius of 0 leaves
            // a single wall grid.
            int d = approx_distance(yc, xc, y, x);
            if (d > r)
                continue;
            c->info |= room_bits(lit);
            if (d == r)
                room_set_feat(wpos, y, x, outer_wall_feature);
            else
                room_random_floor(wpos, y, x);
        }
}

static void build_shaped_room(const worldpos *wpos, int by, int bx, int Ind)
{
    bool lit = round_room_lit();
    // s2 and s3 begin at 1 because shape_distance divides by them; s1 and s4 run from -15 to 16,
    // so they can push the wall out or pull it in.
    int s1 = rand_int(32) - 15, s2 = rand_int(16) + 1, s3 = rand_int(32) + 1,
        s4 = rand_int(32) - 15;
    int r = rand_int(9) + 1;
    int yc, xc;
    if (!reserve_room_blocks(wpos, 2 * r + 3, 2 * r + 3, false, by, bx, &xc, &yc))
        return;
    for (int y = yc - r; y <= yc + r; y++)
        for (int x = xc - r; x <= xc + r; x++) {
            grid_cell_type *c = cell_at(wpos, y, x);
            if (!c)
                continue;
            // mark_room_flood takes this bit for a visited grid, so leftovers of an earlier room
            // would stop it short.
            c->info &= (uint16_t)~CELL_ROOM;
            bool border = y == yc - r || y == yc + r || x == xc - r || x == xc + r;
            // The square's edge is always wall, which closes the room however far the shape
            // bulges. Inside it, grids within 2 of the centre are always floor, so the flood has
            // ground to start from.
            if (border || (shape_distance(y - yc, x - xc, s1, s2, s3, s4) > r - 1 &&
                           approx_distance(yc, xc, y, x) > 2))
                room_set_feat(wpos, y, x, outer_wall_feature);
            else
                room_random_floor(wpos, y, x);
        }
    // Only ground joined to the centre is marked as room; pockets the shape has cut off stay
    // unmarked. Runs after the whole square is drawn, as it follows the finished walls.
    mark_room_flood(wpos, xc, yc, lit, xc - r - 1, yc - r - 1, xc + r + 1, yc + r + 1);
    // The inner cell needs a 5 by 5 patch of floor so that a way round it remains. With r 1 or 2
    // the edge lies within that patch and the room is left as it is.
    for (int y = yc - 2; y <= yc + 2; y++)
        for (int x = xc - 2; x <= xc + 2; x++)
            if (!grid_is_floor(wpos, y, x))
                return;
    if (rand_int(2))
        return;
    for (int y = yc - 1; y <= yc + 1; y++)
        for (int x = xc - 1; x <= xc + 1; x++) {
            if (y == yc && x == xc)
                continue;
            room_set_feat(wpos, y, x, inner_wall_feature);
            if (grid_cell_type *c = cell_at(wpos, y, x))
                c->info |= CELL_ROOM;
        }
    static const int dy[4] = {0, 0, -1, 1}, dx[4] = {-1, 1, 0, 0};
    int d = rand_int(4);
    room_secret_door(wpos, yc + dy[d], xc + dx[d]);
    place_random_floor(wpos, yc, xc);
    place_room_object(wpos, yc, xc, Ind);
    place_guard_monsters(wpos, yc, xc, rand_int(2) + 3);
    place_nearby_traps(wpos, yc, xc, 4, 4, rand_int(3) + 2);
}

bool build_room_of_kind(const worldpos *wpos, int by, int bx, int kind, int Ind)
{
    // False tells the caller to offer another kind. For the builders followed by a plain true, the
    // answer means only that the kind was allowed here: they return quietly when no blocks are
    // free, and true is given all the same. The vault kinds pass on their own answer.
    if (kind <= 0 || kind >= ROOM_KINDS || !gen_scratch)
        return false;
    if (gen_scratch->depth < room_kind_table[kind])
        return false;
    // crowded is set by reserve_room_blocks for a room claimed with crowd, and from then on the
    // floor takes no nest or pit.
    if (gen_scratch->crowded && (kind == ROOM_NEST || kind == ROOM_PIT))
        return false;
    switch (kind) {
    case ROOM_PLAIN: build_plain_room(wpos, by, bx); return true;
    case ROOM_OVERLAPPING: build_overlapping_room(wpos, by, bx); return true;
    case ROOM_CROSS: build_cross_room(wpos, by, bx, Ind); return true;
    case ROOM_INNER: build_inner_room(wpos, by, bx, Ind); return true;
    case ROOM_NEST: build_monster_nest(wpos, by, bx); return true;
    case ROOM_PIT: build_monster_pit(wpos, by, bx); return true;
    case ROOM_LESSER_VAULT:
    case ROOM_GREATER_VAULT: return build_vault_room(wpos, by, bx, kind, Ind);
    case ROOM_CIRCULAR: build_circular_room(wpos, by, bx); return true;
    case ROOM_CAVE: build_fractal_cave_room(wpos, by, bx, Ind); return true;
    case ROOM_RANDOM_VAULT: build_random_vault(wpos, by, bx, Ind); return true;
    default: build_shaped_room(wpos, by, bx, Ind); return true;
    }
}

// One row of the unusual-room cascade: with the roll at or below bound the
// kind is offered; a refused kind passes on to the next row the roll meets.
struct room_roll_type {
    // Highest roll that still meets the row; the rows stand in rising order. A roll of 20 passes
    // over the first very unusual row and is offered the lesser vault, then the pit and so on
    // while kinds are refused.
    int bound;
    int kind;
};

// Stands in the cascade for "plain then circular, or circular alone".
constexpr int ROOM_PLAIN_OR_CIRCULAR = 0;

// Offered only on a very unusual try, before the rows below.
static const room_roll_type very_unusual_rooms[] = {
    {9, ROOM_GREATER_VAULT}, {24, ROOM_LESSER_VAULT}, {39, ROOM_PIT},
    {49, ROOM_NEST},         {59, ROOM_RANDOM_VAULT},
};
// Read with the same roll as the table above. The last bound is 99, so every roll meets at least
// one row, and only refusals lead past the table.
static const room_roll_type unusual_rooms[] = {
    {24, ROOM_INNER}, {44, ROOM_CROSS}, {64, ROOM_OVERLAPPING}, {79, ROOM_CAVE},
    {89, ROOM_PLAIN_OR_CIRCULAR}, {99, ROOM_SHAPED},
};

void try_room(const worldpos *wpos, int by, int bx, int Ind)
{
    generation_scratch_type *s = gen_scratch;
    if (!s)
        return;
    int depth = s->depth;
    bool circular = (s->flags1 & DF1_CIRCULAR_ROOMS) != 0;
    auto kind = [&](int k) { return build_room_of_kind(wpos, by, bx, k, Ind); };
    // Calls kind, which fixes the place and the player, so every choice below differs only in the
    // kind it names.
    if (forced_room_kind > 0 && kind(forced_room_kind))
        return;
    // Plain first unless the kind's own rule or chance puts the circle first.
    auto plain_or_circular = [&]() {
        if (circular || rand_int(100) <= 69)
            return kind(ROOM_PLAIN) || kind(ROOM_CIRCULAR);
        return kind(ROOM_CIRCULAR);
    };
    auto offer = [&](const room_roll_type &r, int z) {
        if (z > r.bound)
            return false;
        return r.kind == ROOM_PLAIN_OR_CIRCULAR ? plain_or_circular() : kind(r.kind);
    };

    if (s->destroyed) {
        // On a destroyed floor the chance of a cave grows with depth: 29 in 100 at depth 30. The
        // try ends there even if the cave was refused, and the usual tables are never read.
        if (rand_int(100) + 1 < depth && !s->cave_level) {
            kind(ROOM_CAVE);
            return;
        }
        if (rand_int(100) <= 29 && kind(ROOM_CIRCULAR))
            return;
        kind(ROOM_PLAIN);
        return;
    }

    // At least 1, so the rolls below have a range to draw from.
    int unusual = std::max<int>(1, cfg.dun_unusual);
    if (rand_int(unusual) < depth) {
        int z = rand_int(100);
        // A second roll with the same odds, so the very unusual kinds come at the square of the
        // chance: with unusual 200 at depth 50, one try in 4 is unusual and one in 16 reaches the
        // first table.
        if (rand_int(unusual) < depth) {
            for (const auto &r : very_unusual_rooms)
                if (offer(r, z))
                    return;
        }
        for (const auto &r : unusual_rooms)
            if (offer(r, z))
                return;
    }

    if ((s->flags1 & DF1_CAVE) || rand_int(100) <= 49) {
        // A cave room that could not be made leaves the try to a plain room,
        // so the floor does not stay bare.
        if (kind(ROOM_CAVE))
            return;
    } else if ((circular || rand_int(100) <= 29) && kind(ROOM_CIRCULAR)) {
        return;
    }
    // The last resort, with its answer unused: at depth 0 the plain kind is refused too and the
    // try leaves nothing.
    kind(ROOM_PLAIN);
}
