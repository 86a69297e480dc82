#include "monster/monster_act.h"

// What a monster does with its turn comes with the monster behaviour; until
// then a monster whose turn comes does nothing and spends nothing.
void monster_take_turn(int Ind, int m_idx)
{
    (void)Ind;
    (void)m_idx;
}

void pet_take_turn(int m_idx)
{
    (void)m_idx;
}

void golem_take_turn(int m_idx)
{
    (void)m_idx;
}
