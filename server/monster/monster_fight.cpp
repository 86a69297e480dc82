#include "monster/monster_fight.h"

// Placeholder: fights between monsters are not built; the attacker strikes
// nothing and no blow is reported as struck.
bool monster_melee_monster(int defender, int attacker)
{
    (void)defender;
    (void)attacker;
    return false;
}
