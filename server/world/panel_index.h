// The players of a level by the part of the level their map panel shows: a
// grid falls in few panels, so a change at one grid is drawn for, and a
// monster there is refreshed for, the viewers whose panel can hold it
// without reading every player's record on a crowded level.
#pragma once

#include "world/cave.h"
#include "world/worldpos.h"

#include <cstdint>

// The level is cut into blocks of this many rows and columns: a panel of
// the usual size and place covers two blocks each way.
constexpr int PANEL_BLOCK_HGT = 11;
constexpr int PANEL_BLOCK_WID = 33;
constexpr int PANEL_BLOCKS_DOWN = (MAX_HGT + PANEL_BLOCK_HGT - 1) / PANEL_BLOCK_HGT;
constexpr int PANEL_BLOCKS_ACROSS = (MAX_WID + PANEL_BLOCK_WID - 1) / PANEL_BLOCK_WID;
constexpr int PANEL_BLOCKS = PANEL_BLOCKS_DOWN * PANEL_BLOCKS_ACROSS;

// The block of a grid on the level's rows and columns.
inline int panel_block_of(int y, int x)
{
    return (y / PANEL_BLOCK_HGT) * PANEL_BLOCKS_ACROSS + x / PANEL_BLOCK_WID;
}
// Calls each(block) for every block that the rectangle of rows r0..r1 and
// columns c0..c1 reaches, clipped to the level; none when it is empty.
// Always inlined: the callers' loops over many players stay free of calls.
template <typename F>
[[gnu::always_inline]] inline void for_each_panel_block(int r0, int r1, int c0, int c1, F &&each)
{
    r0 = r0 < 0 ? 0 : r0;
    c0 = c0 < 0 ? 0 : c0;
    r1 = r1 > MAX_HGT - 1 ? MAX_HGT - 1 : r1;
    c1 = c1 > MAX_WID - 1 ? MAX_WID - 1 : c1;
    if (r0 > r1 || c0 > c1)
        return;
    for (int br = r0 / PANEL_BLOCK_HGT; br <= r1 / PANEL_BLOCK_HGT; br++)
        for (int bc = c0 / PANEL_BLOCK_WID; bc <= c1 / PANEL_BLOCK_WID; bc++)
            each(br * PANEL_BLOCKS_ACROSS + bc);
}

// The viewers of a grid, as panel_viewers finds them.
struct panel_viewers_type {
    const int16_t *on_level;   // the level's players, as players_on_level gives them
    int count;
    // Masks of `words` words over player indices (bit i % 64 of word i / 64
    // for player i): `shown` holds every player of the list whose panel
    // holds the grid, perhaps some whose panel lies beside it (the caller
    // checks in_panel), and every dungeon master of the level; `members`
    // holds every player of the list.
    int words;
    const uint64_t *shown, *members;
};
// Finds the viewers of the grid (y, x) of the level; false when the grid
// lies off the level's rows and columns (the list is given all the same,
// the masks are not). What it gives stays valid until a player's panel,
// level, slot or dungeon-master flag changes, or the game turn moves on.
bool panel_viewers(const worldpos *wpos, int y, int x, panel_viewers_type *v);
// A player's panel bounds or dungeon-master flag were written: the masks are
// made again on their next use. set_player_panel_bounds says so itself.
void panel_viewers_changed();
