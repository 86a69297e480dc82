#include "monster/monster_act.h"

// Placeholder: monster behaviour is not built; a monster whose turn comes does nothing and spends
// nothing.
void monster_take_turn(int Ind, int m_idx)
{
    (void)Ind;
    (void)m_idx;
}

// Placeholder: pet behaviour is not built; a pet does nothing with its turn.
void pet_take_turn(int m_idx)
{
    (void)m_idx;
}

// Placeholder: golem behaviour is not built; a golem does nothing with its turn.
void golem_take_turn(int m_idx)
{
    (void)m_idx;
}

// Placeholder: the flight rule of monster movement is not built; no monster is taken to want to
// flee.
bool monster_should_flee(int Ind, int m_idx)
{
    (void)Ind;
    (void)m_idx;
    return false;
}
