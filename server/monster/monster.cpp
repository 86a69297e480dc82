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

// The monster list module brings the full slot search; until then a slot is
// the next one past the highest in use, or the first dead one below it.
int16_t alloc_monster_slot()
{
    int slot = 0;
    if (m_max < 1)
        m_max = 1;
    if (m_max < MAX_M_IDX) {
        slot = m_max++;
        if (live_monster_count < MAX_M_IDX)
            live_monster_list[live_monster_count++] = (int16_t)slot;
    } else {
        for (int i = 1; i < MAX_M_IDX; i++)
            if (!monster_list[i].r_idx) {
                slot = i;
                break;
            }
    }
    if (!slot)
        return 0;
    std::memset(&monster_list[slot], 0, sizeof monster_list[slot]);
    return (int16_t)slot;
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

// Before the race file is read every monster shows as a blank race.
static const monster_race_type no_race = {};

// Egos come with the monster module; until then a monster is its plain race.
const monster_race_type *monster_race_of(const monster_type *m_ptr)
{
    if (!r_info)
        return &no_race;
    if (m_ptr->r_idx <= 0 || m_ptr->r_idx >= MAX_R_IDX)
        return &r_info[0];
    return &r_info[m_ptr->r_idx];
}

int16_t spawn_level;

// The monster modules bring these; until then no monster acts or comes.
void run_monster_turns() {}
void compress_monster_list(int count, int purge) { (void)count; (void)purge; }

void thin_level_monsters(const worldpos *wpos, int percent)
{
    (void)wpos;
    (void)percent;
}

void relink_monster_grids()
{
    for (int i = 1; i < m_max; i++) {
        monster_type *m = &monster_list[i];
        if (!m->r_idx)
            continue;
        level_cave cave = find_level_cave(&m->wpos);
        if (cave && m->my < MAX_HGT && m->mx < MAX_WID)
            cave[m->my][m->mx].occupant = (int16_t)i;
    }
}

void spawn_monster_far(const worldpos *wpos, int distance, bool asleep)
{
    (void)wpos;
    (void)distance;
    (void)asleep;
}

bool place_monster_with_company(const worldpos *wpos, int y, int x, int r_idx, bool asleep,
                                bool groups, int clone, int clone_summoning)
{
    (void)wpos; (void)y; (void)x; (void)r_idx; (void)asleep; (void)groups; (void)clone;
    (void)clone_summoning;
    return false;
}
