// Which monsters and players each character sees: per monster and per other
// player, whether he perceives it at all and whether he sees it directly,
// with the redraws, interruptions and lore that follow, and the blast of a
// horror coming into direct sight.
#pragma once

// Updates every connected player's view of the monster; full also measures
// the monster's distance to each player on its level again.
void refresh_monster_visibility(int m_idx, bool full);
// Every monster in use; full as above.
void refresh_all_monster_visibility(int full);
// Updates every other player's view of the player.
void refresh_player_visibility(int Ind);
void refresh_all_player_visibility();
