// Mazes: the maze that covers a whole maze level, and the maze inside a maze
// vault. Both are depth-first carvings with a random choice of direction,
// walked with a list of their own so that the largest maze (33 by 99 cells)
// needs no deep call stack.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// The cell grid of a maze level: passage bits 1 east, 2 north, 4 west,
// 8 south; 0 unvisited, 255 a border cell the carving never enters.
constexpr int MAZE_CELL_ROWS = 35;
constexpr int MAZE_CELL_COLS = 101;
constexpr uint8_t MAZE_BORDER = 255;

// Carves from cell (y, x), entered in direction d (0 east, 1 north, 2 west,
// 3 south).
void carve_level_maze(uint8_t cells[MAZE_CELL_ROWS][MAZE_CELL_COLS], int y, int x, int direction);
// Carves the whole floor being built; kind_maze: the dungeon kind is a maze
// kind (passages one grid wide).
void build_level_maze(const worldpos *wpos, bool kind_maze);
// Cells two grids apart over (y1, x1) to (y2, x2), numbered row by row;
// visited holds one entry per cell. Direction 0 down, 1 up, 2 right, 3 left
// is the one preferred.
void carve_vault_maze(const worldpos *wpos, int y1, int x1, int y2, int x2, int cell,
                      int direction, int32_t *visited);
