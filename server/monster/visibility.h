// Which monsters and players each character sees: per monster and per other
// player, whether he perceives it at all and whether he sees it directly,
// with the redraws, interruptions and lore that follow, and the blast of a
// horror coming into direct sight.
#pragma once

#include "world/worldpos.h"

// Updates every connected player's view of the monster; full also measures
// the monster's distance to each player on its level again.
void refresh_monster_visibility(int m_idx, bool full);
// A monster's step from (oy, ox) to (y, x) of the level wpos, where it now
// stands: refresh_monster_visibility(m_idx, true), then
// redraw_two_grids_for_level(wpos, oy, ox, y, x), which share the level's
// grids and the viewers found for the new grid.
void refresh_monster_step(int m_idx, const worldpos *wpos, int oy, int ox, int y, int x);
// Every monster in use; full as above.
void refresh_all_monster_visibility(int full);
// What changes when player Ind moves or his sight or light changes: every
// player's view of the monsters on Ind's level (his light shows them to the
// others there too), and Ind's marks of monsters elsewhere dropped. The
// monsters of other levels and the players there are not visited.
void refresh_level_monster_visibility(int Ind, int full);
// The game tick's passes over its players hold these level refreshes: with
// many players moving on one level, each would visit every monster for every
// player there. While held, a refresh asked for by Ind updates Ind's own
// marks at once (so his run stops when a monster comes into view), and the
// other players' marks of the level's monsters once per level when the hold
// is released. Releasing runs those refreshes, in the order asked.
void hold_level_monster_refreshes(bool hold);
// A level's refresh visits only the pairs of a monster and a player of which
// one side has changed since its last refresh (position, sight, view, light
// of the monster's grid and the like); narrowing off, it visits every pair.
// On by default: the tests compare the two.
void narrow_level_monster_refreshes(bool narrow);
// The next level refreshes visit every pair.
void forget_monster_sides();
// The players' marks of the monster were written outside these refreshes
// (cleared, moved, set by a detection): the next level refresh visits the
// monster for every player there.
void monster_marks_changed(int m_idx);
// Updates every other player's view of the player.
void refresh_player_visibility(int Ind);
void refresh_all_player_visibility();
// Every move asks for the players' views of each other anew; with many
// players on a level that is a pass over every pair, so the passes asked for
// during a tick are made once, at the end of its view work.
void request_player_visibility_refresh();
// Makes the pass asked for since the last call, if any. It visits only the
// pairs of players of which one side has changed since the pass before
// (position, sight, view, light of his grid and the like).
void refresh_requested_player_visibility();
// The next such pass visits every pair: a player record has gone, and one
// made later may look like it.
void forget_player_pair_sides();
