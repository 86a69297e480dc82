#include "world/los.h"

#include "core/log.h"
#include "core/rand.h"
#include "world/cave.h"
#include "world/level_util.h"
#include "world/world_tables.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

// Grids outside the level's array never let sight pass, so a line or path
// that wanders off the map stops there instead of reading past it. The
// level's sight bitmap answers for the grids' features.
static inline bool sight_passes(level_cave cave, int y, int x)
{
    if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return false;
    // A test build checks the bitmap against the feature: a writer that went
    // around set_grid_feature, or flags changed without
    // refresh_all_level_sight, shows here.
    assert(grid_lets_sight_pass(cave, y, x) == feature_lets_sight_pass(cave[y][x].feature));
    return grid_lets_sight_pass(cave, y, x);
}

// The bits of word w of a bitmap row that cover the columns lo..hi.
static inline uint64_t span_bits(int w, int lo, int hi)
{
    int a = std::max(lo - 64 * w, 0), b = std::min(hi - 64 * w, 63);
    return (~0ull << a) & (~0ull >> (63 - b));
}

// The first grid, in the run's order, of the columns from..to of row y
// (both on the level) that stops sight; -1 when none does.
static inline __attribute__((always_inline)) int first_stop_in_run(level_cave cave, int y, int from, int to)
{
    const uint64_t *row = level_sight_bits(cave) + y * SIGHT_ROW_WORDS;
    int lo = std::min(from, to), hi = std::max(from, to);
    if ((lo >> 6) == (hi >> 6)) {
        // Most runs lie in one word.
        uint64_t blocked = ~row[lo >> 6] & span_bits(lo >> 6, lo, hi);
        if (!blocked)
            return -1;
        return (lo & ~63) + (from <= to ? __builtin_ctzll(blocked) : 63 - __builtin_clzll(blocked));
    }
    if (from <= to) {
        for (int w = lo >> 6; w <= hi >> 6; w++)
            if (uint64_t blocked = ~row[w] & span_bits(w, lo, hi))
                return 64 * w + __builtin_ctzll(blocked);
    } else {
        for (int w = hi >> 6; w >= lo >> 6; w--)
            if (uint64_t blocked = ~row[w] & span_bits(w, lo, hi))
                return 64 * w + 63 - __builtin_clzll(blocked);
    }
    return -1;
}

// The walk of a sight line: which grids it examines, in order, is fixed by
// its two ends. The walk stops at the first grid that stops sight and gives
// that grid; los_walk_back gives the last one, the stopping grid nearest the
// far end. Either grid alone decides: while it still stops sight the line
// stays blocked.
struct sight_walk {
    level_cave cave;
    int *stop;

    // False when the walk ends here.
    bool passes(int y, int x)
    {
        if (sight_passes(cave, y, x))
            return true;
        if (stop && y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID)
            *stop = y * MAX_WID + x;
        return false;
    }
    // The columns from..to of row y, examined in that order (on the level).
    bool passes_run(int y, int from, int to)
    {
        int s = first_stop_in_run(cave, y, from, to);
        if (s < 0)
            return true;
        if (stop)
            *stop = y * MAX_WID + s;
        return false;
    }
    bool clear() const { return true; }
};

// *stop receives the grid (y * MAX_WID + x) that decides a blocked line
// (see sight_walk). A knight's move may also see past the shared grid, so
// it reports no stopping grid (-1).
static bool los_walk(level_cave cave, int y1, int x1, int y2, int x2, int *stop)
{
    *stop = -1;
    int dy = y2 - y1, dx = x2 - x1;
    int ay = std::abs(dy), ax = std::abs(dx);

    if (ax < 2 && ay < 2)
        return true;

    sight_walk walk;
    walk.cave = cave;
    walk.stop = stop;
    if (dx == 0) {
        int sy = dy > 0 ? 1 : -1;
        for (int ty = y1 + sy; ty != y2; ty += sy)
            if (!walk.passes(ty, x1))
                return false;
        return walk.clear();
    }
    if (dy == 0) {
        int sx = dx > 0 ? 1 : -1;
        for (int tx = x1 + sx; tx != x2; tx += sx)
            if (!walk.passes(y1, tx))
                return false;
        return walk.clear();
    }

    int sx = dx < 0 ? -1 : 1;
    int sy = dy < 0 ? -1 : 1;

    // A knight's move sees past the one grid it shares with the straight step;
    // when that grid is blocked the general walk below decides.
    bool knight = (ax == 1 && ay == 2) || (ay == 1 && ax == 2);
    if (knight)
        walk.stop = nullptr;
    if (ax == 1 && ay == 2 && sight_passes(cave, y1 + sy, x1))
        return true;
    if (ay == 1 && ax == 2 && sight_passes(cave, y1, x1 + sx))
        return true;

    int f2 = ax * ay;
    int f1 = f2 << 1;

    if (ax >= ay) {
        int qy = ay * ay;
        int m = qy << 1;
        int tx = x1 + sx, ty;
        if (qy == f2) {
            ty = y1 + sy;
            qy -= f1;
        } else {
            ty = y1;
        }
        if (y1 >= 0 && y1 < MAX_HGT && x1 >= 0 && x1 < MAX_WID && y2 >= 0 && y2 < MAX_HGT && x2 >= 0 &&
            x2 < MAX_WID) {
            // The same grids, a row at a time: the grids a row examines are
            // one run of columns, read from the bitmap at once. A row takes
            // k grids, k the fewest steps that bring qy to f2; when qy passes
            // f2 the next row begins below the last of them. A line between
            // two grids of the level stays on it.
            int start = tx;
            while (tx != x2) {
                int left = (x2 - tx) * sx;
                int k = (f2 - qy + m - 1) / m;
                if (k > left)
                    return walk.passes_run(ty, start, x2 - sx) && walk.clear();
                int last = tx + (k - 1) * sx;
                qy += k * m;
                if (!walk.passes_run(ty, start, last))
                    return false;
                ty += sy;
                start = qy > f2 ? last : last + sx;
                qy -= f1;
                tx = last + sx;
            }
            if (start != tx && !walk.passes_run(ty, start, start))
                return false;
            return walk.clear();
        }
        while (tx != x2) {
            if (!walk.passes(ty, tx))
                return false;
            qy += m;
            if (qy < f2) {
                tx += sx;
            } else if (qy > f2) {
                ty += sy;
                if (!walk.passes(ty, tx))
                    return false;
                qy -= f1;
                tx += sx;
            } else {
                // Exactly through a grid corner: neither corner grid is examined.
                ty += sy;
                qy -= f1;
                tx += sx;
            }
        }
    } else {
        int qx = ax * ax;
        int m = qx << 1;
        int ty = y1 + sy, tx;
        if (qx == f2) {
            tx = x1 + sx;
            qx -= f1;
        } else {
            tx = x1;
        }
        while (ty != y2) {
            if (!walk.passes(ty, tx))
                return false;
            qx += m;
            if (qx < f2) {
                ty += sy;
            } else if (qx > f2) {
                tx += sx;
                if (!walk.passes(ty, tx))
                    return false;
                qx -= f1;
                ty += sy;
            } else {
                tx += sx;
                qx -= f1;
                ty += sy;
            }
        }
    }
    return walk.clear();
}

static bool los_in_cave(level_cave cave, int y1, int x1, int y2, int x2, int *stop)
{
    return los_walk(cave, y1, x1, y2, x2, stop);
}

// The walk of los_walk, taken from its far end back: the first grid found
// to stop sight is the walk's last stopping grid, and the grids before it
// are never read. Along the longer axis a (the columns x1 + i * sx when the
// line is wider than tall), the walk examines at step i the grid whose
// place across is j(i) = (b * (2i - 1) + a) / (2a), b the shorter extent,
// that is the number of times its running sum reached the middle of a
// grid in the steps before; when at step i the sum passes the middle
// (b * (2i + 1) > a * (2j(i) + 1)) it also examines the next grid across,
// and when it meets it exactly (a grid corner) neither corner grid.
static bool los_walk_back(level_cave cave, int y1, int x1, int y2, int x2, int *witness)
{
    *witness = -1;
    int dy = y2 - y1, dx = x2 - x1;
    int ay = std::abs(dy), ax = std::abs(dx);
    if (ax < 2 && ay < 2)
        return true;
    int sy = dy < 0 ? -1 : 1, sx = dx < 0 ? -1 : 1;
    auto stops = [&](int y, int x) {
        if (sight_passes(cave, y, x))
            return false;
        if (y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID)
            *witness = y * MAX_WID + x;
        return true;
    };
    if (dx == 0) {
        for (int ty = y2 - sy; ty != y1; ty -= sy)
            if (stops(ty, x1))
                return false;
        return true;
    }
    if (dy == 0) {
        for (int tx = x2 - sx; tx != x1; tx -= sx)
            if (stops(y1, tx))
                return false;
        return true;
    }
    // A knight's move sees past the one grid it shares with the straight
    // step; when that grid is blocked the walk stops at it, and no single
    // grid decides.
    if (ax == 1 && ay == 2)
        return sight_passes(cave, y1 + sy, x1);
    if (ay == 1 && ax == 2)
        return sight_passes(cave, y1, x1 + sx);

    bool x_major = ax >= ay;
    int a = x_major ? ax : ay, b = x_major ? ay : ax;
    int num = b * (2 * (a - 1) - 1) + a;   // b * (2i - 1) + a at i = a - 1
    int j = num / (2 * a);
    for (int i = a - 1; i >= 1; i--) {
        // The last test of the running sum at step i: past the middle, or not.
        bool passed = b * (2 * i + 1) > a * (2 * j + 1);
        int along_y = x_major ? y1 + j * sy : y1 + i * sy, along_x = x_major ? x1 + i * sx : x1 + j * sx;
        if (passed && stops(x_major ? along_y + sy : along_y, x_major ? along_x : along_x + sx))
            return false;
        if (stops(along_y, along_x))
            return false;
        num -= 2 * b;
        if (num < 2 * a * j)
            j--;
    }
    return true;
}

bool line_of_sight_witness(level_cave cave, int y1, int x1, int y2, int x2, int *witness)
{
    *witness = -1;
    if (!cave)
        return false;
    // The whole line's grids are read from the far end back, so a blocked
    // line reads only the grids up to its last stopping grid.
    return los_walk_back(cave, y1, x1, y2, x2, witness);
}

bool line_of_sight_in_cave(level_cave cave, int y1, int x1, int y2, int x2)
{
    if (!cave)
        return false;
    int stop;
    return los_in_cave(cave, y1, x1, y2, x2, &stop);
}

bool line_of_sight_stop(level_cave cave, int y1, int x1, int y2, int x2, int *stop)
{
    *stop = -1;
    if (!cave)
        return false;
    return los_in_cave(cave, y1, x1, y2, x2, stop);
}

bool has_line_of_sight(const worldpos *wpos, int y1, int x1, int y2, int x2)
{
    return line_of_sight_in_cave(find_level_cave(wpos), y1, x1, y2, x2);
}

void step_along_line(int *y, int *x, int y1, int x1, int y2, int x2)
{
    long long dist = std::max(std::llabs((long long)*y - y1), std::llabs((long long)*x - x1)) + 1;
    long long dy = std::llabs((long long)y2 - y1), dx = std::llabs((long long)x2 - x1);
    if (dy == 0 && dx == 0)
        return;
    if (dy > dx) {
        long long frac = (dist * dx + (dy - 1) / 2) / dy;
        *y = (int)(y2 < y1 ? y1 - dist : y1 + dist);
        *x = (int)(x2 < x1 ? x1 - frac : x1 + frac);
    } else {
        long long frac = (dist * dy + (dx - 1) / 2) / dx;
        *x = (int)(x2 < x1 ? x1 - dist : x1 + dist);
        *y = (int)(y2 < y1 ? y1 - frac : y1 + frac);
    }
}

// target_may_block: the grid aimed at may itself stop sight (a monster in a wall).
// The grids are those step_along_line gives: the t-th lies t grids from
// (y1, x1) along the longer axis and (t * minor + (major - 1) / 2) / major
// along the other, kept here as a quotient and remainder that grow with each
// step, without a division per grid.
static bool trace_path_in_cave(level_cave cave, int y1, int x1, int y2, int x2, bool target_may_block)
{
    if (!cave)
        return false;
    if (y1 == y2 && x1 == x2)
        return true;
    line_walk walk(y1, x1, y2, x2);
    for (int dist = 1; dist <= MAX_RANGE; dist++) {
        int y, x;
        walk.next(dist, y, x);
        bool arrived = y == y2 && x == x2;
        if (target_may_block && arrived)
            return true;
        if (!sight_passes(cave, y, x))
            return false;
        if (arrived)
            return true;
    }
    return false;
}

static bool trace_path(const worldpos *wpos, int y1, int x1, int y2, int x2, bool target_may_block)
{
    return trace_path_in_cave(find_level_cave(wpos), y1, x1, y2, x2, target_may_block);
}

bool path_is_clear_in_cave(level_cave cave, int y1, int x1, int y2, int x2)
{
    return trace_path_in_cave(cave, y1, x1, y2, x2, false);
}

bool path_is_clear(const worldpos *wpos, int y1, int x1, int y2, int x2)
{
    return trace_path(wpos, y1, x1, y2, x2, false);
}

bool path_reaches(const worldpos *wpos, int y1, int x1, int y2, int x2)
{
    return trace_path(wpos, y1, x1, y2, x2, true);
}

// The try loop of scatter and scatter_with_lines: the lines are kept in
// *lines when it is given.
static void scatter_tries(scatter_lines *lines, const worldpos *wpos, int *y, int *x, int y0, int x0,
                          int d, int no_sight_needed)
{
    *y = y0;
    *x = x0;
    level_cave cave = find_level_cave(wpos);
    if (!cave)
        return;
    if (d >= 1 && d <= MAX_WID) {
        // The same draws as rand_int(2 * d + 1), their division made once.
        repeated_draw offset((uint32_t)(2 * d + 1));
        // Lines to a neighbour need no walk (see los_walk).
        bool kept = lines && !no_sight_needed && d >= 2 && d <= SCATTER_LINES_REACH;
        if (kept && (lines->cave != cave || lines->y0 != y0 || lines->x0 != x0)) {
            lines->cave = cave;
            lines->y0 = y0;
            lines->x0 = x0;
            std::memset(lines->answer, SCATTER_LINE_NOT_WALKED, sizeof lines->answer);
        }
        for (int tries = 0; tries < 99999; tries++) {
            int ny = y0 + (int)offset.draw() - d;
            int nx = x0 + (int)offset.draw() - d;
            if (ny < 1 || nx < 1 || ny > MAX_HGT - 2 || nx > MAX_WID - 2)
                continue;
            if (d > 1 && approx_distance(y0, x0, ny, nx) > d)
                continue;
            bool sees = no_sight_needed != 0;
            int stop;
            if (!sees && kept) {
                uint8_t &a = lines->answer[ny - y0 + SCATTER_LINES_REACH][nx - x0 + SCATTER_LINES_REACH];
                if (a == SCATTER_LINE_NOT_WALKED)
                    a = los_in_cave(cave, y0, x0, ny, nx, &stop) ? SCATTER_LINE_CLEAR : SCATTER_LINE_BLOCKED;
                sees = a == SCATTER_LINE_CLEAR;
            } else if (!sees) {
                sees = los_in_cave(cave, y0, x0, ny, nx, &stop);
            }
            if (sees) {
                *y = ny;
                *x = nx;
                return;
            }
        }
    } else {
        // As rand_int has it: no draw for one outcome or fewer, at most 2^28.
        for (int tries = 0; tries < 99999; tries++) {
            int ny = y0 + rand_int(2 * d + 1) - d;
            int nx = x0 + rand_int(2 * d + 1) - d;
            if (ny < 1 || nx < 1 || ny > MAX_HGT - 2 || nx > MAX_WID - 2)
                continue;
            if (d > 1 && approx_distance(y0, x0, ny, nx) > d)
                continue;
            int stop;
            if (no_sight_needed || los_in_cave(cave, y0, x0, ny, nx, &stop)) {
                *y = ny;
                *x = nx;
                return;
            }
        }
    }
    server_log("!!! INFINITE LOOP IN scatter() !!! -- Please reboot server and do '/unsta %d %d -%d'\n",
               wpos->wx, wpos->wy, wpos->wz);
}

void scatter(const worldpos *wpos, int *y, int *x, int y0, int x0, int d, int no_sight_needed)
{
    scatter_tries(nullptr, wpos, y, x, y0, x0, d, no_sight_needed);
}

void scatter_with_lines(scatter_lines *lines, const worldpos *wpos, int *y, int *x, int y0, int x0, int d,
                        int no_sight_needed)
{
    scatter_tries(lines, wpos, y, x, y0, x0, d, no_sight_needed);
}
