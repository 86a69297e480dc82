// Line of sight, projection paths and scatter on one level's grids. Their
// exact results (which grids count, where paths bend, which way ties go) are
// part of how the game plays.
#pragma once

#include "world/worldpos.h"

// The longest path a projection travels.
constexpr int MAX_RANGE = 18;

bool has_line_of_sight(const worldpos *wpos, int y1, int x1, int y2, int x2);
// has_line_of_sight from the grid of the player in slot Ind, on the level's
// grids: blocked lines are remembered per slot and checked again cheaply.
bool player_line_of_sight(int Ind, level_cave cave, int y1, int x1, int y2, int x2);
bool path_is_clear(const worldpos *wpos, int y1, int x1, int y2, int x2);
bool path_reaches(const worldpos *wpos, int y1, int x1, int y2, int x2);
// Moves (y, x), a grid of the line from (y1, x1) through (y2, x2), one grid on.
void step_along_line(int *y, int *x, int y1, int x1, int y2, int x2);
void scatter(const worldpos *wpos, int *y, int *x, int y0, int x0, int d, int no_sight_needed);
