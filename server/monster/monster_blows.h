// A monster's blows against a player.
#pragma once

// The monster strikes the player with its blows: false when its race has no
// blows at all (NEVER_BLOW), else true.
bool monster_melee_player(int Ind, int m_idx);
