// The special deaths: monsters that do something of their own when they die,
// and the set pieces of the final victory.
#pragma once

// Special monsters by name and an exploding body, run before the drops of a
// kill by the player at Ind.
void monster_death_specials(int Ind, int m_idx);
// The set pieces of chosen races, of dragon riders and dragons, and the
// victory, run last in a kill by the player at Ind.
void monster_death_set_pieces(int Ind, int m_idx);
// The winners of a victory under a retire timer of 0 retire: the tick calls
// this once the kill that made them winners is over. Winners who left are
// passed over.
void retire_pending_winners();
// The projection type of an exploding body by its blow effect.
int explosion_projection_type(int effect);
