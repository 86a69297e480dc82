// Line of sight, projection paths and scatter on one level's grids. Their
// exact results (which grids count, where paths bend, which way ties go) are
// part of how the game plays.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// The longest path a projection travels.
constexpr int MAX_RANGE = 18;

bool has_line_of_sight(const worldpos *wpos, int y1, int x1, int y2, int x2);
// has_line_of_sight on the given level's grids (false for none).
bool line_of_sight_in_cave(level_cave cave, int y1, int x1, int y2, int x2);
// Whether the line from (y1, x1) to (y2, x2) is clear, walking the whole
// line: when it is blocked, *witness is the grid (y * MAX_WID + x) that
// stops sight nearest (y2, x2), which keeps the line blocked while it still
// stops sight; -1 when no single grid decides (a knight's move).
bool line_of_sight_witness(level_cave cave, int y1, int x1, int y2, int x2, int *witness);
// line_of_sight_in_cave, and when the line is blocked *stop is the first
// grid (y * MAX_WID + x) from (y1, x1) that stops sight; -1 when the line
// is clear, when no single grid decides (a knight's move) and for no level.
bool line_of_sight_stop(level_cave cave, int y1, int x1, int y2, int x2, int *stop);
// Whether the line from (y1, x1) to (y2, x2), both on the level, examines
// the grid (y, x): while that grid stops sight the line is blocked. Told
// from the ends alone, without walking the line: along the longer axis a
// the grid at step i (1 to a - 1) lies j(i) = (b * (2i - 1) + a) / (2a)
// across, b the shorter extent, and the next grid across is examined too
// when the running sum passes the middle of a grid at that step
// (b * (2i + 1) > a * (2j(i) + 1)); a knight's move examines only the grid
// it shares with the straight step, and a line of neighbours none.
inline bool line_examines(int y1, int x1, int y2, int x2, int y, int x)
{
    int dy = y2 - y1, dx = x2 - x1;
    int ay = (dy < 0 ? -dy : dy), ax = (dx < 0 ? -dx : dx);
    int sy = dy < 0 ? -1 : 1, sx = dx < 0 ? -1 : 1;
    if (ax < 2 && ay < 2)
        return false;
    if (ax == 1 && ay == 2)
        return y == y1 + sy && x == x1;
    if (ay == 1 && ax == 2)
        return y == y1 && x == x1 + sx;
    bool x_major = ax >= ay;
    int a = x_major ? ax : ay, b = x_major ? ay : ax;
    int i = x_major ? (x - x1) * sx : (y - y1) * sy;
    if (i < 1 || i >= a)
        return false;
    int across = x_major ? (y - y1) * sy : (x - x1) * sx;
    // j(i) is the quotient of t by 2a, compared without dividing: across is
    // j(i) when t lies in [2a * across, 2a * across + 2a), and j(i) + 1 when
    // it lies in the interval below.
    int t = b * (2 * i - 1) + a, low = 2 * a * across;
    if (t >= low)
        return t < low + 2 * a;
    return t >= low - 2 * a && b * (2 * i + 1) > a * (2 * across - 1);
}

bool path_is_clear(const worldpos *wpos, int y1, int x1, int y2, int x2);
bool path_reaches(const worldpos *wpos, int y1, int x1, int y2, int x2);
// path_is_clear on the given level's grids (false for none).
bool path_is_clear_in_cave(level_cave cave, int y1, int x1, int y2, int x2);
// Moves (y, x), a grid of the line from (y1, x1) through (y2, x2), one grid on.
void step_along_line(int *y, int *x, int y1, int x1, int y2, int x2);

// The grids of a straight walk from (y1, x1) towards (y2, x2), in order, as
// step_along_line gives them: the t-th lies t grids from the start along
// the longer axis and (t * minor + (major - 1) / 2) / major along the other,
// kept as a quotient and remainder that grow with each step rather than
// divided out at every grid. `major` is 0 for a walk to its own grid, which
// has no next grid.
struct line_walk {
    int y1, x1, sy, sx, major, minor, q = 0, r;
    bool y_major;
    line_walk(int ay, int ax, int by, int bx) : y1(ay), x1(ax)
    {
        int ady = by > ay ? by - ay : ay - by, adx = bx > ax ? bx - ax : ax - bx;
        sy = by < ay ? -1 : 1;
        sx = bx < ax ? -1 : 1;
        y_major = ady > adx;
        major = y_major ? ady : adx;
        minor = y_major ? adx : ady;
        r = (major - 1) / 2;
    }
    // The dist-th grid of the walk; dist counts 1, 2, 3 ... call after call.
    void next(int dist, int &y, int &x)
    {
        r += minor;
        if (r >= major) {
            r -= major;
            q++;
        }
        y = y_major ? y1 + sy * dist : y1 + sy * q;
        x = y_major ? x1 + sx * q : x1 + sx * dist;
    }
};
// A grid at most d from (y0, x0), drawn until one on the level's inner
// area (and, unless no_sight_needed, in sight of the centre) comes up; the
// centre itself after 99,999 draws without one (logged) or for no level.
void scatter(const worldpos *wpos, int *y, int *x, int y0, int x0, int d, int no_sight_needed);

// The sight lines from one centre over a caller's run of scatters between
// which no grid of the level changes (a summons' tries for a free grid,
// each drawing until a grid in sight comes up): each line is walked once.
constexpr int SCATTER_LINES_REACH = 15;
enum : uint8_t { SCATTER_LINE_NOT_WALKED = 0, SCATTER_LINE_CLEAR = 1, SCATTER_LINE_BLOCKED = 2 };
struct scatter_lines {
    level_cave cave = nullptr;   // the level and centre the answers are of
    int y0 = -1, x0 = -1;
    uint8_t answer[2 * SCATTER_LINES_REACH + 1][2 * SCATTER_LINES_REACH + 1];
};
// scatter, with the same draws and the same grid, the lines it walks kept
// in *lines; lines of another level or centre are forgotten first. Only
// while the level's grids stay as they were since *lines was first used.
void scatter_with_lines(scatter_lines *lines, const worldpos *wpos, int *y, int *x, int y0, int x0, int d,
                        int no_sight_needed);
