// A small object world: a handful of kinds, artifacts and egos written by
// hand, a level or two, and players with their packs.
#pragma once

#include "core/intern.h"
#include "core/log.h"
#include "data/info_objects.h"
#include "monster/monster.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "player/pending.h"
#include "player/player.h"
#include "support/fixtures.h"
#include "support/handmade_items.h"
#include "world/cave.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Gives object tests a small world of their own and takes it down again. SetUp clears the global
// tables and lists, then allocates empty kind, artifact and ego tables, which the add_ helpers
// fill. Levels and players made through the helpers are noted in two vectors, and TearDown
// releases them from there. A level has to be made before objects are dropped on it, or they join
// no pile.
class ObjectTest : public ::testing::Test, protected handmade_items {
protected:
    temp_dir dir;
    std::vector<player_type *> players;
    std::vector<worldpos> levels;

    void SetUp() override
    {
        log_open_at(dir.file("quorvex.log").c_str());
        std::memset(wild_grid, 0, sizeof wild_grid);
        // No feature is floor here unless the test says so, also after a
        // test of the same process that made some.
        std::memset(world_feature_flags, 0, sizeof world_feature_flags);
        reset_object_list();
        std::memset((void *)monster_list, 0, sizeof monster_list);
        m_max = 1;
        NumPlayers = 0;
        // Comes before the words below are interned, since a later reset would drop them.
        reset_interned_strings();
        for (const char *t : {"cursed", "broken", "average", "good", "excellent", "worthless",
                              "special", "terrible", "uncursed", "on sale", "Handmade"})
            intern_string(t);
        alloc_k_info();
        alloc_a_info();
        alloc_e_info();
        max_k_idx = 1;
    }

    // Meant to run once per fixture object: the vectors keep their entries, and gtest builds a new
    // object for each test.
    void TearDown() override
    {
        for (const worldpos &w : levels)
            free_level_cave(&w);
        for (player_type *p : players)
            delete p;
        // The slots outlive the test, so they must not go on pointing at the deleted players.
        for (int i = 0; i < MAX_PLAYERS; i++)
            set_player_slot(i, nullptr);
        NumPlayers = 0;
        reset_object_list();
        log_close_all();
    }

    std::string log_text() { return read_file(dir.file("quorvex.log")); }

    int add_kind(const char *name, int tval, int sval, int cost = 10, int weight = 10)
    {
        int k = new_kind(name, tval, sval);
        k_info[k].cost = cost;
        k_info[k].weight = (int16_t)weight;
        return k;
    }

    // The caller picks the index; using one again overwrites the earlier name and cost. The name
    // itself goes into a shared pool, and the record keeps only its offset.
    int add_artifact(int a, const char *name, int cost)
    {
        a_info[a].name_offset = put_name(a_name, name);
        a_info[a].cost = cost;
        return a;
    }

    int add_ego(int e, const char *name, bool before, int cost)
    {
        e_info[e].name_offset = put_name(e_name, name);
        e_info[e].before = before;
        e_info[e].cost = cost;
        return e;
    }

    // The object is returned by value and takes no slot in o_list. The count is stored in eight
    // bits, so it must stay within 255.
    object_type make(int k, int number = 1)
    {
        object_type o;
        prepare_object(&o, k);
        o.number = (uint8_t)number;
        return o;
    }

    level_cave make_level(const worldpos &w)
    {
        alloc_level_cave(&w);
        levels.push_back(w);
        return find_level_cave(&w);
    }

    player_type *add_player(const char *name, int id)
    {
        player_type *p = new player_type();
        p->conn = 0;
        p->id = id;
        p->lev = 10;
        std::strncpy(p->name, name, sizeof p->name - 1);
        players.push_back(p);
        // Slots count from 1, so players[0] sits in slot 1.
        set_player_slot(++NumPlayers, p);
        return p;
    }

    // An object in the list lying on a grid, on top of the grid's pile.
    int drop_at(int k, const worldpos &w, int y, int x)
    {
        int i = pop_object_slot();
        prepare_object(&o_list[i], k);
        o_list[i].wpos = w;
        o_list[i].iy = (uint8_t)y;
        o_list[i].ix = (uint8_t)x;
        if (level_cave c = find_level_cave(&w)) {
            // The old top is saved before the grid is pointed at the new object; the other way
            // round the object would link to itself. Dropping a and then b on an empty grid gives
            // a a next of 0 and b a next of a, so pile returns b, a.
            o_list[i].next_object = (uint16_t)c[y][x].first_object;
            c[y][x].first_object = (int16_t)i;
        }
        return i;
    }

    std::vector<int> pile(level_cave c, int y, int x)
    {
        std::vector<int> out;
        // Index 0 ends a pile. The limit of 100 stops the walk if links ever form a loop, so a
        // broken pile fails a test instead of hanging it.
        for (int i = c[y][x].first_object; i && out.size() < 100; i = o_list[i].next_object)
            out.push_back(i);
        return out;
    }
};
