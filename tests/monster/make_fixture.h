// The monster world of monster_fixture.h with an allocation table built from
// the races a test makes, a dungeon under the test sector and a seeded
// random sequence.
#pragma once

#include "support/monster_alloc.h"
#include "monster_fixture.h"

#include "core/rand.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "data/init.h"
#include "monster/monster_make.h"
#include "monster/monster_place.h"
#include "monster/monster_select.h"
#include "world/cave.h"
#include "support/restored.h"

#include <algorithm>
#include <vector>

class MakeTest : public MonsterTest {
public:
    std::vector<monster_alloc_type> table;
    server_opts saved_cfg;
    restored<monster_alloc_type *> kept_alloc_table{monster_alloc_table};
    restored<int16_t> kept_alloc_count{monster_alloc_count};

    void SetUp() override
    {
        MonsterTest::SetUp();
        saved_cfg = cfg;
        rand_seed_table(4242);
        race_hook = race_lives_in_dungeon;
        terrain_race_hook = nullptr;
        adddungeon(&here, 1, 250, 0, 0, nullptr, nullptr, false, 0);
    }

    void TearDown() override
    {
        monster_alloc_table = nullptr;
        monster_alloc_count = 0;
        race_hook = race_lives_in_dungeon;
        terrain_race_hook = nullptr;
        cfg = saved_cfg;
        MonsterTest::TearDown();
    }

    // The dungeon floor of that depth under the test sector, in memory and
    // floored.
    worldpos floor_at(int depth)
    {
        worldpos w = {here.wx, here.wy, (int16_t)-depth};
        load_level(w);
        return w;
    }

    // A race that lives in dungeons, drawn with rarity 1.
    monster_race_type &dungeon_race(int r_idx, const char *name, int level, char symbol = 'k')
    {
        monster_race_type &r = race(r_idx, name, level);
        r.flags8 |= RF8_DUNGEON;
        r.d_char = r.x_char = (uint8_t)symbol;
        r.rarity = 1;
        return r;
    }

    // The allocation table of every race with a rarity, by level, filtered.
    void build_table() { build_monster_alloc_table(table); }

    // Monsters of the race living on the level.
    int count_on(const worldpos &w, int r_idx = 0)
    {
        int n = 0;
        for (int i = 1; i < m_max; i++)
            if (monster_list[i].r_idx && monster_list[i].wpos == w && (!r_idx || monster_list[i].r_idx == r_idx))
                n++;
        return n;
    }
};
