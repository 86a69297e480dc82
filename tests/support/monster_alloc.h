// The monster allocation table of a test's hand-made races: every race with
// a rarity, sorted by level, in the test's own storage, then filtered as the
// game filters it.
#pragma once

#include "data/init.h"
#include "monster/monster.h"
#include "monster/monster_select.h"

#include <algorithm>
#include <vector>

inline void build_monster_alloc_table(std::vector<monster_alloc_type> &table)
{
    table.clear();
    for (int i = 1; i < MAX_R_IDX; i++)
        if (r_info[i].rarity)
            table.push_back({(int16_t)i, r_info[i].level, (uint8_t)(100 / r_info[i].rarity), 0, 0});
    std::stable_sort(table.begin(), table.end(),
                     [](const monster_alloc_type &a, const monster_alloc_type &b) { return a.level < b.level; });
    monster_alloc_table = table.data();
    monster_alloc_count = (int16_t)table.size();
    filter_monster_table();
}
