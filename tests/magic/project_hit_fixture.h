// Projections that strike creatures: the projection fixture's open level
// with a race table written by hand, monsters placed on it and characters
// who cast, watch or are struck.
#pragma once

#include "support/monster_alloc.h"
#include "project_fixture.h"

#include "data/config.h"
#include "magic/effects.h"
#include "monster/monster.h"
#include "monster/monster_select.h"
#include "support/restored.h"

#include <algorithm>
#include <string>
#include <vector>

class ProjectHitTest : public ProjectTest {
protected:
    std::string race_names;
    std::vector<monster_alloc_type> alloc;
    server_opts saved_cfg;
    restored<monster_race_type *> kept_races{r_info};
    restored<char *> kept_race_names{r_name};
    restored<monster_alloc_type *> kept_alloc_table{monster_alloc_table};
    restored<int16_t> kept_alloc_count{monster_alloc_count};

    void SetUp() override
    {
        ProjectTest::SetUp();
        saved_cfg = cfg;
        r_info = new monster_race_type[MAX_R_IDX]();
        race_names.assign(1, '\0');
        r_name = race_names.data();
        reset_monster_list();
        race_hook = race_lives_in_dungeon;
        terrain_race_hook = nullptr;
        bypass_invuln = 0;
        open_level();
    }

    void TearDown() override
    {
        reset_monster_list();
        monster_alloc_table = nullptr;
        monster_alloc_count = 0;
        cfg = saved_cfg;
        ProjectTest::TearDown();
        delete[] r_info;
        r_info = nullptr;
        r_name = nullptr;
    }

    // Starts again on an empty open level with an empty race table.
    void again()
    {
        TearDown();
        players.clear();
        cave = nullptr;
        SetUp();
    }

    monster_race_type &race(int r_idx, const char *name, int level = 1, char symbol = 'k')
    {
        monster_race_type &r = r_info[r_idx];
        r = monster_race_type();
        r.name = (uint16_t)race_names.size();
        race_names += name;
        race_names += '\0';
        r_name = race_names.data();
        r.level = (int16_t)level;
        r.speed = 110;
        r.hdice = 5;
        r.hside = 8;
        r.flags8 |= RF8_DUNGEON;
        r.d_char = r.x_char = (uint8_t)symbol;
        return r;
    }

    // A monster of the race on (y, x) with that many hit points, seen by
    // every character in play.
    int monster(int r_idx, int y, int x, int hp = 1000)
    {
        int i = alloc_monster_slot();
        monster_type *m = &monster_list[i];
        m->r_idx = (int16_t)r_idx;
        m->wpos = here;
        m->my = (uint8_t)y;
        m->mx = (uint8_t)x;
        m->hp = m->max_hp = m->made_max_hp = hp;
        m->level = r_info[r_idx].level;
        m->speed = 110;
        cave[y][x].occupant = (int16_t)i;
        for (int p = 1; p <= NumPlayers; p++)
            Players_real[p]->mon_vis[i] = 1;
        return i;
    }

    // A character who sees the whole level, with plenty of hit points.
    player_type *character(const char *name, int y, int x)
    {
        player_type *p = onlooker(name, y, x);
        p->id = 100 + NumPlayers;
        p->store_num = -1;
        p->alive = 1;
        p->mhp = p->chp = 1000;
        p->lev = p->max_lev = p->max_plv = 30;
        p->male = 1;
        for (int i = 1; i < m_max; i++)
            p->mon_vis[i] = 1;
        return p;
    }

    // The allocation table of every race with a rarity.
    void build_alloc() { build_monster_alloc_table(alloc); }

    // Whether a message packet with exactly this text was sent.
    static bool said(const packet_capture &cap, const std::string &text)
    {
        std::string packet = std::string(1, '\x2e') + text + std::string(1, '\0');
        return cap.bytes().find(packet) != std::string::npos;
    }
    // Whether any message packet holds this text.
    static bool mentions(const packet_capture &cap, const std::string &text)
    {
        return cap.bytes().find(text) != std::string::npos;
    }
};
