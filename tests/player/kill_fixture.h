// Characters in play (SocialWorld) with a race table made by hand, the
// monster list, a dungeon of 20 floors under sector (10, 10) and a table of
// dungeon kinds: for damage to monsters, their deaths and kill quests.
#pragma once

#include "support/monster_alloc.h"
#include "core/rand.h"
#include "data/info_terrain.h"
#include "data/init.h"
#include "monster/monster.h"
#include "monster/monster_select.h"
#include "player/experience.h"
#include "player/kill_quest.h"
#include "social_fixture.h"
#include "support/restored.h"

#include <algorithm>
#include <vector>

class KillWorld : public SocialWorld {
protected:
    std::string names;
    info_header_type kind_head = {};
    dungeon_kind_type kinds[8] = {};
    std::vector<monster_alloc_type> table;
    worldpos sector = {10, 10, 0};
    server_opts saved_cfg;
    restored<monster_race_type *> kept_races{r_info};
    restored<char *> kept_race_names{r_name};
    restored<monster_alloc_type *> kept_alloc_table{monster_alloc_table};
    restored<int16_t> kept_alloc_count{monster_alloc_count};

    void SetUp() override
    {
        SocialWorld::SetUp();
        saved_cfg = cfg;
        rand_seed_table(4242);
        r_info = new monster_race_type[MAX_R_IDX]();
        names.assign(1, '\0');
        r_name = names.data();
        reset_monster_list();
        kind_head.max_records = 8;
        d_info = kinds;
        d_head = &kind_head;
        adddungeon(&sector, 1, 20, 0, 0, nullptr, nullptr, false, 0);
        wild_grid[sector.wy][sector.wx].dungeon->kind = 1;
        std::memset(kill_quest_table, 0, sizeof kill_quest_table);
        next_kill_quest_id = 1;
        race_hook = race_lives_in_dungeon;
        terrain_race_hook = nullptr;
    }

    void TearDown() override
    {
        reset_monster_list();
        for (int z = -20; z <= 60; z++) {
            worldpos w = {sector.wx, sector.wy, (int16_t)z};
            if (z)
                free_level_cave(&w);
        }
        // Nobody is left below when the test is over, whatever way its
        // characters left (a test may put one back by hand): the stack goes
        // whole, as at shutdown.
        for (level_stack_type *st : {wild_grid[sector.wy][sector.wx].dungeon,
                                     wild_grid[sector.wy][sector.wx].tower})
            for (int n = 0; st && n < st->floor_count; n++)
                st->floors[n].players = 0;
        remove_level_stack(&sector, false);
        if (wild_grid[sector.wy][sector.wx].tower)
            remove_level_stack(&sector, true);
        monster_alloc_table = nullptr;
        monster_alloc_count = 0;
        race_hook = race_lives_in_dungeon;
        terrain_race_hook = nullptr;
        d_info = nullptr;
        d_head = nullptr;
        std::memset(kill_quest_table, 0, sizeof kill_quest_table);
        next_kill_quest_id = 1;
        cfg = saved_cfg;
        SocialWorld::TearDown();
        delete[] r_info;
        r_info = nullptr;
        r_name = nullptr;
    }

    uint32_t add_name(const char *name)
    {
        uint32_t at = (uint32_t)names.size();
        names += name;
        names += '\0';
        r_name = names.data();
        return at;
    }

    // A race of that level and experience value that lives in dungeons.
    monster_race_type &race(int r_idx, const char *name, int level, int mexp = 100,
                            char symbol = 'k')
    {
        monster_race_type &r = r_info[r_idx];
        r.name = (uint16_t)add_name(name);
        r.level = (int16_t)level;
        r.mexp = mexp;
        r.speed = 110;
        r.flags8 |= RF8_DUNGEON;
        r.d_char = r.x_char = (uint8_t)symbol;
        return r;
    }

    // A dungeon floor of the test sector at that depth, in memory and floored.
    worldpos floor_at(int depth)
    {
        worldpos w = {sector.wx, sector.wy, (int16_t)-depth};
        alloc_level_cave(&w);
        level_cave c = find_level_cave(&w);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                set_grid_feature(c, y, x, TEST_FLOOR);
        return w;
    }

    // A monster of the race next to the player at Ind, seen by him, with
    // that many hit points and that level.
    int monster_by(int Ind, int r_idx, int hp = 10, int level = 1)
    {
        player_type *p = Players_real[Ind];
        int i = alloc_monster_slot();
        monster_type *m = &monster_list[i];
        m->r_idx = (int16_t)r_idx;
        m->wpos = p->wpos;
        m->my = (uint8_t)p->py;
        m->mx = (uint8_t)(p->px + 1);
        m->hp = m->max_hp = hp;
        m->level = (int16_t)level;
        m->speed = 110;
        if (level_cave c = find_level_cave(&m->wpos))
            c[m->my][m->mx].occupant = (int16_t)i;
        p->mon_vis[i] = 1;
        return i;
    }

    // Moves the character at Ind to a floor of the test dungeon.
    void move_to(int Ind, const worldpos &w)
    {
        player_type *p = Players_real[Ind];
        find_level_cave(&p->wpos)[p->py][p->px].occupant = 0;
        p->wpos = w;
        find_level_cave(&w)[p->py][p->px].occupant = (int16_t)-Ind;
    }

    // A character at this level with exactly the experience the level needs.
    player_type *fighter(const char *name, int lev)
    {
        player_type *p = add_character(name, lev);
        p->exp = p->max_exp = lev >= 2 ? player_exp[lev - 2] : 0;
        return p;
    }

    // The allocation table of every race with a rarity, by level, filtered.
    void build_table() { build_monster_alloc_table(table); }

    std::string log_text() { return read_file(dir.file("quorvex.log")); }

    // Nobody is counted on the floors of the sector's stacks any more, so
    // that they can be taken away (a test that moved players between floors).
    void forget_stack_players(int wx, int wy)
    {
        for (level_stack_type *s : {wild_grid[wy][wx].dungeon, wild_grid[wy][wx].tower})
            if (s)
                for (int n = 0; n < s->floor_count; n++)
                    s->floors[n].players = 0;
    }
};
