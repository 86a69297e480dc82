// Sight lines found blocked, remembered by their two ends. The grids a line
// examines are fixed by its ends alone, and the line is blocked while any of
// them stops sight: a line once stopped by a grid stays blocked, whoever
// stands where, for as long as that grid still stops sight. A remembered
// line is trusted only after its stopping grid has been looked at again on
// the level asked about, so the memo needs no word of what changed (a door
// opened, a wall dug, a level made anew): what it answers is what a walk of
// the line would answer.
#pragma once

#include "world/worldpos.h"

// Whether the line from (y1, x1) to (y2, x2), two grids of the level, is
// clear, as line_of_sight_witness answers. A blocked line is answered from
// the memo when its remembered witness still stops sight, and otherwise
// walked and remembered. *witness is the grid (y * MAX_WID + x) that keeps
// a blocked line blocked: the last stopping grid of its walk, or the one
// remembered; -1 when none does alone (a knight's move) or the line is
// clear. False, with -1, for no level or ends off it.
bool line_of_sight_remembered(const worldpos *wpos, level_cave cave, int y1, int x1, int y2, int x2, int *witness);

// Forgets every remembered line (a test's fresh start; never needed for
// correctness).
void forget_remembered_lines();
