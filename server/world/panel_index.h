// The players of a level by the part of the level their map panel shows: a
// grid falls in few panels, so a change at one grid is drawn for, and a
// monster there is refreshed for, the viewers whose panel can hold it
// without reading every player's record on a crowded level.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// The level is cut into blocks of this many rows and columns: a panel of
// the usual size and place covers two blocks each way.
constexpr int PANEL_BLOCK_ROWS = 11;
constexpr int PANEL_BLOCK_COLS = 33;

// The players of the level as players_on_level gives them (*on_level,
// *count), and a word mask over their places in that list: bit k % 64 of
// word k / 64 is set for every player k whose panel holds the grid (y, x),
// and perhaps for some whose panel lies beside it; the caller checks
// in_panel. Null when the grid lies off the level's rows and columns (the
// caller then looks at every player of the list). The mask stays valid
// until a player's panel, level or slot changes or the game turn moves on.
const uint64_t *panel_viewers(const worldpos *wpos, int y, int x, const int16_t **on_level,
                              int *count);
// A player's panel bounds were written: the masks are made again on their
// next use. set_player_panel_bounds says so itself.
void player_panels_changed();
