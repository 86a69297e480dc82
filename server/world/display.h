// Grid display: the (colour, symbol) pair each player sees on each grid, the
// per-player screen cache that keeps unchanged grids from being resent, the
// full redraw of a panel and the two reduced maps.
#pragma once

#include "player/player.h"
#include "world/worldpos.h"

#include <cstdint>

struct monster_race_type;
struct monster_type;
struct panel_viewers_type;
struct player_type;

extern const char monster_symbols[];   // 53 characters
extern const char object_symbols[];    // 18 characters

void map_info(int Ind, int y, int x, uint8_t *ap, char *cp);
// m_ptr null: a player wearing the race's form.
void monster_symbol(int Ind, const monster_type *m_ptr, const monster_race_type *r_ptr, int y,
                    int x, uint8_t *ap, char *cp);
uint8_t player_color(int Ind);
// While held, a pass of redraws that changes no player works out the part of
// each player's look that all viewers share once (see display.cpp); the pass
// releases it before anything can change a player.
void hold_player_look_memo(bool hold);

// Whether the grid lies inside the player's map panel. In line: the
// refreshes and redraws ask it for every viewer of every grid they touch.
inline bool in_panel(const player_type *p, int y, int x)
{
    return y >= p->panel_row_min && y <= p->panel_row_max && x >= p->panel_col_min &&
           x <= p->panel_col_max;
}
void redraw_grid(int Ind, int y, int x);
// redraw_grid for a caller that has the player's record and his level's
// grids at hand (p his record, cave find_level_cave of his level), as a pass
// over many grids of one player does.
void redraw_grid_of(int Ind, player_type *p, level_cave cave, int y, int x);
void redraw_grid_for_level(const worldpos *wpos, int y, int x);
// Both grids of the level, first (y1, x1), then (y2, x2), each as
// redraw_grid_for_level draws it.
void redraw_two_grids_for_level(const worldpos *wpos, int y1, int x1, int y2, int x2);
// The same, for a caller that has found the level's grids (cave) and the
// viewers of the second grid (second: what panel_viewers gave for it when
// it returned true) since the last change of a panel, level or player slot.
void redraw_two_grids_with_viewers(const worldpos *wpos, level_cave cave,
                                   const panel_viewers_type &second, int y1, int x1, int y2,
                                   int x2);
// One grid of a level.
struct level_grid_type {
    worldpos wpos;
    int16_t y, x;
};
// redraw_grid of each of the grids for every player on its level, viewer by
// viewer (each viewer in index order gets the grids in their order), with
// the look memo held: for a pass that changes no player, and whose grids
// hold their occupants throughout. At most MAX_PLAYERS grids are drawn.
void redraw_grids_for_their_viewers(const level_grid_type *grids, int count);
// Asks the processor for what a redraw of the grid for the player reads
// first (his level, his panel, and his mark of the grid when it lies on the
// map), so that a pass over many players has these on the way while it works
// on the ones before. No effect on anything but the cache.
void prefetch_grid_view(const player_type *p, int y, int x);
// Draws a passing glyph (a bolt, a blast) over the grid on the player's
// screen; the next redraw of the grid puts its real contents back. False when
// the grid is outside his panel.
bool draw_grid_glyph(int Ind, int y, int x, uint8_t a, char c);
void send_full_map(int Ind);
void send_overview_map(int Ind, bool world);

// One entry of the overview's priority table.
struct map_priority_type {
    uint8_t feature;
    uint8_t priority;
};
extern const map_priority_type map_priority_table[];
extern const int map_priority_count;
