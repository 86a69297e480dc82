#include "monster/monster_spells.h"

// Placeholder: monster spells are not built; no monster casts, and the turn
// goes on to its movement.
bool monster_cast_spell(int Ind, int m_idx)
{
    (void)Ind;
    (void)m_idx;
    return false;
}

// Placeholder: cursing worn items is not built; nothing is cursed.
void curse_random_equipment(int Ind, int chance)
{
    (void)Ind;
    (void)chance;
}
