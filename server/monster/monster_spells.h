// Monster spells: whether a monster uses its turn on a spell against the
// player, and which; and what the spells do to players.
#pragma once

// True when the monster used its turn on a spell (cast, failed, intercepted
// or disrupted); false when it cast nothing and the turn goes on.
bool monster_cast_spell(int Ind, int m_idx);

// One worn item is cursed with the chance in 100 (a blessed item may resist).
void curse_random_equipment(int Ind, int chance);
