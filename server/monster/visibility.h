// Which monsters and players each character sees (only the entries the
// derived-state pipeline calls so far).
#pragma once

// Refreshes every player's marks for the monsters; full also redoes the
// distances.
void refresh_all_monster_visibility(int full);
void refresh_all_player_visibility();
