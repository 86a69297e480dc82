// A small world for the world tests: an empty wild grid, a feature table with
// floor (1), granite (56) and permanent rock (63), and levels drawn by hand.
#pragma once

#include "core/log.h"
#include "monster/monster.h"
#include "object/object.h"
#include "player/player.h"
#include "support/fixtures.h"
#include "support/sight_bitmap.h"
#include "world/cave.h"
#include "world/towns.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class WorldTest : public ::testing::Test {
protected:
    temp_dir dir;
    std::vector<player_type *> players;

    void SetUp() override
    {
        log_open_at(dir.file("quorvex.log").c_str());
        std::memset(world_feature_flags, 0, sizeof world_feature_flags);
        world_feature_flags[FEAT_FLOOR] = FF_FLOOR;
        world_feature_flags[FEAT_PERM_SOLID] = FF_PERMANENT;
        // Levels and towns a test before this one in the same process left
        // go the server's way, so that the empty grid loses nothing.
        free_all_levels();
        free_town_list();
        std::memset(wild_grid, 0, sizeof wild_grid);
        std::memset(world_dungeon_rules, 0, sizeof world_dungeon_rules);
        world_options = {32, 32, 3, 1, 0};
        NumPlayers = 0;
        o_max = 1;
        m_max = 1;
        live_monster_count = 0;
    }

    void TearDown() override
    {
        // Whatever the test did to the levels' grids, their sight bitmaps
        // followed.
        EXPECT_EQ(sight_bitmap_mismatches(), "");
        free_all_levels();
        free_town_list();
        for (player_type *p : players)
            delete p;
        for (int i = 0; i < MAX_PLAYERS; i++)
            set_player_slot(i, nullptr);
        NumPlayers = 0;
        log_close_all();
    }

    std::string log_text() { return read_file(dir.file("quorvex.log")); }

    // A level in memory filled with one feature.
    level_cave make_level(const worldpos &w, int fill)
    {
        alloc_level_cave(&w);
        level_cave c = find_level_cave(&w);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                set_grid_feature(c, y, x, fill);
        return c;
    }

    player_type *add_player(const char *name, const worldpos &w)
    {
        player_type *p = new player_type();
        p->conn = 0;
        std::strncpy(p->name, name, sizeof p->name - 1);
        p->wpos = w;
        players.push_back(p);
        set_player_slot(++NumPlayers, p);
        return p;
    }

    int add_monster(const worldpos &w, int y, int x)
    {
        int i = m_max++;
        monster_list[i] = monster_type();
        monster_list[i].r_idx = 1;
        monster_list[i].wpos = w;
        monster_list[i].my = (uint8_t)y;
        monster_list[i].mx = (uint8_t)x;
        live_monster_list[live_monster_count++] = (int16_t)i;
        return i;
    }

    int add_object(const worldpos &w, int y, int x, int artifact)
    {
        int i = o_max++;
        o_list[i] = object_type();
        o_list[i].k_idx = 1;
        o_list[i].wpos = w;
        o_list[i].iy = (uint8_t)y;
        o_list[i].ix = (uint8_t)x;
        o_list[i].name1 = (uint8_t)artifact;
        level_cave c = find_level_cave(&w);
        if (c) {
            o_list[i].next_object = (uint16_t)c[y][x].first_object;
            c[y][x].first_object = (int16_t)i;
        }
        return i;
    }
};
