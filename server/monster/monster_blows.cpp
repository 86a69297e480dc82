#include "monster/monster_blows.h"

// Placeholder: monster blows are not built; the monster strikes nothing and
// no blow is reported as struck.
bool monster_melee_player(int Ind, int m_idx)
{
    (void)Ind;
    (void)m_idx;
    return false;
}
