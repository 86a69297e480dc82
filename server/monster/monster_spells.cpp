#include "monster/monster_spells.h"

// Placeholder: cursing worn items is not built; nothing is cursed.
void curse_random_equipment(int Ind, int chance)
{
    (void)Ind;
    (void)chance;
}
