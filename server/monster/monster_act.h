// One monster's own turn: an ordinary monster against the player the monster
// loop chose for it, and the turns of pets and player-built golems.
#pragma once

void monster_take_turn(int Ind, int m_idx);
void pet_take_turn(int m_idx);
void golem_take_turn(int m_idx);
