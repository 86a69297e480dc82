#include "monster/monster.h"

#include "world/cave.h"

#include <cstring>

monster_type monster_list[MAX_M_IDX];
int32_t m_max = 1;
int16_t live_monster_list[MAX_M_IDX];
int32_t live_monster_count;

void erase_monster(int m_idx, int release_artifacts)
{
    (void)release_artifacts;
    if (m_idx <= 0 || m_idx >= MAX_M_IDX)
        return;
    monster_type *m = &monster_list[m_idx];
    level_cave cave = find_level_cave(&m->wpos);
    if (cave && m->my < MAX_HGT && m->mx < MAX_WID && cave[m->my][m->mx].occupant == m_idx)
        cave[m->my][m->mx].occupant = 0;
    std::memset(m, 0, sizeof *m);
}

void clear_level_monsters(const worldpos *wpos)
{
    for (int i = m_max - 1; i >= 1; i--)
        if (monster_list[i].r_idx && monster_list[i].wpos == *wpos)
            erase_monster(i, 1);
}

// Race names come with the race table; until then no monster has one.
const char *monster_full_name(const monster_type *m_ptr)
{
    (void)m_ptr;
    return "";
}

// Filled by the race parser.
monster_race_type r_info[MAX_R_IDX];

// Egos come with the monster module; until then a monster is its plain race.
const monster_race_type *monster_race_of(const monster_type *m_ptr)
{
    if (m_ptr->r_idx <= 0 || m_ptr->r_idx >= MAX_R_IDX)
        return &r_info[0];
    return &r_info[m_ptr->r_idx];
}

int16_t spawn_level;

// Monster making comes with the monster module; until then no monster is
// placed, and the caller is told so.
bool place_level_monster(const worldpos *wpos, int y, int x, bool asleep, bool group)
{
    (void)wpos; (void)y; (void)x; (void)asleep; (void)group;
    return false;
}
