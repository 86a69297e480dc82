// Monster spells: whether a monster uses its turn on a spell against the
// player, and which.
#pragma once

// True when the monster used its turn on a spell (cast, failed, intercepted
// or disrupted); false when it cast nothing and the turn goes on.
bool monster_cast_spell(int Ind, int m_idx);
