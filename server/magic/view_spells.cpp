#include "magic/view_spells.h"

#include "monster/monster.h"
#include "world/level_util.h"
#include "world/worldpos.h"

// How far the noise of a bursting potion carries.
constexpr int WAKE_DISTANCE = 40;

void wake_monsters_near(const worldpos *wpos, int y, int x)
{
    for (int i = 0; i < live_monster_count; i++) {
        int m = live_monster_list[i];
        if (m < 1 || m >= MAX_M_IDX)
            continue;
        monster_type *m_ptr = &monster_list[m];
        if (!m_ptr->r_idx || !(m_ptr->wpos == *wpos))
            continue;
        if (m_ptr->sleep && approx_distance(y, x, m_ptr->my, m_ptr->mx) < WAKE_DISTANCE)
            m_ptr->sleep = 0;
    }
}

// Placeholder: aggravation is not built; no monster wakes or hastens.
void aggravate_monsters(int Ind, int m_idx)
{
    (void)Ind;
    (void)m_idx;
}

// Placeholder: genocide is not built; no monster is removed.
bool genocide_aux(int Ind, const worldpos *wpos, char symbol)
{
    (void)Ind;
    (void)wpos;
    (void)symbol;
    return false;
}
