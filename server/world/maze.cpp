/*
 * Carves mazes by walking a grid of cells and opening floor between neighbours. For a whole level,
 * build_level_maze lays a closed border round the cells, lets carve_level_maze record passages as
 * bits, then turns those bits into floor; nothing is drawn until the carving has ended.
 * carve_vault_maze skips the bit stage and writes floor as it goes, with the caller's visited
 * array as its only record. The working arrays are static, so one carving must end before the next
 * begins.
 */
#include "world/maze.h"

#include "core/rand.h"
#include "world/cave.h"
#include "world/level_gen.h"
#include "world/tunnels.h"

#include <utility>

static const int maze_dy[4] = {0, -1, 0, 1};
static const int maze_dx[4] = {1, 0, -1, 0};
// A passage is recorded on both sides: going east (0) sets bit 1 on the cell left and bit 4, its
// west side, on the cell entered.
static const uint8_t maze_pass_bit[4] = {1, 2, 4, 8};
static const uint8_t maze_entry_bit[4] = {4, 8, 1, 2};

struct level_maze_frame {
    uint8_t y, x, d, tried;
};

void carve_level_maze(uint8_t cells[MAZE_CELL_ROWS][MAZE_CELL_COLS], int y, int x, int direction)
{
    if (y < 0 || y >= MAZE_CELL_ROWS || x < 0 || x >= MAZE_CELL_COLS || direction < 0 || direction > 3)
        return;
    static level_maze_frame stack[MAZE_CELL_ROWS * MAZE_CELL_COLS + 1];
    int top = 0;
    auto enter = [&](int cy, int cx, int d) {
        cells[cy][cx] |= maze_entry_bit[d];
        // In 49 cases of 100 the walk draws a new first direction, which may be the old one again;
        // otherwise it tries to go straight on.
        if (rand_int(100) + 1 < 50)
            d = rand_int(4);
        stack[top++] = level_maze_frame{(uint8_t)cy, (uint8_t)cx, (uint8_t)d, 0};
    };
    enter(y, x, direction);
    while (top > 0) {
        level_maze_frame &f = stack[top - 1];
        if (f.tried == 4) {
            top--;
            continue;
        }
        int d = f.d;
        int ny = f.y + maze_dy[d], nx = f.x + maze_dx[d];
        // The frame moves on a quarter turn before the step is judged, so a blocked direction
        // still counts as one of the four tries. A cell that is not 0 is visited or border, and
        // refusing both keeps the maze free of loops.
        f.d = (uint8_t)((d + 1) % 4);
        f.tried++;
        if (ny < 0 || ny >= MAZE_CELL_ROWS || nx < 0 || nx >= MAZE_CELL_COLS || cells[ny][nx] != 0)
            continue;
        cells[f.y][f.x] |= maze_pass_bit[d];
        // Every cell is entered once, so the list never outgrows the grid.
        if (top < MAZE_CELL_ROWS * MAZE_CELL_COLS)
            enter(ny, nx, d);
    }
}

static void maze_floor(const worldpos *wpos, level_cave cave, int y, int x)
{
    if (!gen_in_level(y, x))
        return;
    // Grids of a protected vault keep what they hold; the maze runs up to them and goes on behind.
    if (gen_scratch && gen_scratch->vault_protected && (cave[y][x].info & CELL_VAULT))
        return;
    place_random_floor(wpos, y, x);
}

void build_level_maze(const worldpos *wpos, bool kind_maze)
{
    level_cave cave = find_level_cave(wpos);
    if (!gen_scratch || !cave)
        return;
    static uint8_t cells[MAZE_CELL_ROWS][MAZE_CELL_COLS];
    // Corridors are cs grids wide with one grid of wall between, so cells repeat every s grids: cs
    // 2 on 66 rows gives 22 rows of cells.
    int cs = kind_maze ? 1 : rand_int(3) + 1, s = cs + 1;
    int H = gen_scratch->height, W = gen_scratch->width;
    int rows = H / s, cols = W / s;
    for (int r = 0; r <= rows + 1 && r < MAZE_CELL_ROWS; r++)
        for (int q = 0; q <= cols + 1 && q < MAZE_CELL_COLS; q++)
            cells[r][q] = (r >= 1 && r <= rows && q >= 1 && q <= cols) ? 0 : MAZE_BORDER;

    int sy = rand_int(rows) + 1, sx = rand_int(cols) + 1;
    carve_level_maze(cells, sy, sx, rand_int(4));

    // The starting cell carries an entry bit for a side nobody came from. Its bits are made anew
    // from the neighbours that record a passage to it, or a false opening would be drawn.
    uint8_t v = 0;
    if (cells[sy][sx + 1] != MAZE_BORDER && (cells[sy][sx + 1] & 4))
        v |= 1;
    if (cells[sy - 1][sx] != MAZE_BORDER && (cells[sy - 1][sx] & 8))
        v |= 2;
    if (cells[sy][sx - 1] != MAZE_BORDER && (cells[sy][sx - 1] & 1))
        v |= 4;
    if (cells[sy + 1][sx] != MAZE_BORDER && (cells[sy + 1][sx] & 2))
        v |= 8;
    cells[sy][sx] = v;

    for (int r = 1; r <= rows - 2; r++)
        for (int q = 1; q <= cols - 2; q++) {
            uint8_t c = cells[r][q];
            if (!c)
                continue;
            for (int k = 0; k < cs; k++)
                for (int j = 0; j < cs; j++) {
                    // With cs 2 and s 3, cell (1, 1) fills rows and columns 3 to 4; an east
                    // passage adds columns 5 and 6, through the wall into the next cell.
                    maze_floor(wpos, cave, r * s + j, q * s + k);
                    if (c & 1)
                        maze_floor(wpos, cave, r * s + j, q * s + cs + k);
                    if (c & 8)
                        maze_floor(wpos, cave, r * s + cs + j, q * s + k);
                }
        }
}

struct vault_maze_frame {
    int cell;
    uint8_t order[4];
    uint8_t next;
};

void carve_vault_maze(const worldpos *wpos, int y1, int x1, int y2, int x2, int cell,
                      int direction, int32_t *visited)
{
    if (!visited || y2 < y1 || x2 < x1 || direction < 0 || direction > 3)
        return;
    int rows = (y2 - y1) / 2 + 1, cols = (x2 - x1) / 2 + 1;
    if (cell < 0 || cell >= rows * cols)
        return;
    static vault_maze_frame stack[MAX_HGT * MAX_WID];
    int top = 0;
    auto grid_floor = [&](int y, int x) {
        if (gen_in_level(y, x))
            place_random_floor(wpos, y, x);
    };
    auto enter = [&](int c, int d) {
        visited[c] = 1;
        grid_floor(y1 + 2 * (c / cols), x1 + 2 * (c % cols));
        vault_maze_frame f{c, {0, 1, 2, 3}, 0};
        // Two times in three the direction of arrival is tried first, which favours longer
        // straight runs.
        if (rand_int(3) != 0) {
            f.order[0] = (uint8_t)d;
            for (int k = 1; k < 4; k++)
                std::swap(f.order[k], f.order[rand_int(3) + 1]);
        } else {
            for (int k = 0; k < 4; k++)
                std::swap(f.order[k], f.order[rand_int(4)]);
        }
        stack[top++] = f;
    };
    enter(cell, direction);
    while (top > 0) {
        vault_maze_frame &f = stack[top - 1];
        if (f.next == 4) {
            top--;
            continue;
        }
        int d = f.order[f.next++];
        int l = f.cell / cols, h = f.cell % cols, n = -1;
        if (d == 0 && l < rows - 1)
            n = f.cell + cols;
        else if (d == 1 && l > 0)
            n = f.cell - cols;
        else if (d == 2 && h < cols - 1)
            n = f.cell + 1;
        else if (d == 3 && h > 0)
            n = f.cell - 1;
        // Nonzero entries of visited are never entered and nothing here clears them, so the caller
        // must hand the array over zeroed.
        if (n < 0 || visited[n])
            continue;
        int ny = n / cols, nx = n % cols;
        // The sum of both cell rows is the grid halfway: rows 1 and 2 lie at y1 + 2 and y1 + 4,
        // and the wall opened is at y1 + 3.
        grid_floor(y1 + l + ny, x1 + h + nx);
        if (top < MAX_HGT * MAX_WID)
            enter(n, d);
    }
}
