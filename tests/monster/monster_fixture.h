// A small world for the monster tests: race and ego tables filled by hand, a
// surface level in memory with floor everywhere, and players made to order.
#pragma once

#include "core/log.h"
#include "monster/monster.h"
#include "object/object.h"
#include "player/player.h"
#include "support/fixtures.h"
#include "world/cave.h"
#include "world/level_gen.h"
#include "world/level_util.h"
#include "world/world_tables.h"
#include "world/worldpos.h"
#include "support/restored.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Gives each monster test a small world built straight in the game's global tables. SetUp
// allocates empty race and ego tables and loads one surface level, so helpers such as race, place
// and add_player can be used only after it. A test fills a race first and then places monsters of
// it, since place copies the speed from the race table. TearDown empties the monster list, frees
// the players and levels, and deletes the tables last.
constexpr int FLOOR_FEATURE = 1;

class MonsterTest : public ::testing::Test {
public:
    temp_dir dir;
    std::string names;
    std::vector<player_type *> players;
    worldpos here = {10, 10, 0};
    // Bound to the globals before SetUp points them at the test's tables, and destroyed only after
    // TearDown has set the race and ego tables to null.
    restored<monster_race_type *> kept_races{r_info};
    restored<monster_ego_type *> kept_egos{re_info};
    restored<char *> kept_race_names{r_name};
    restored<char *> kept_ego_names{re_name};

    void SetUp() override
    {
        log_open_at(dir.file("quorvex.log").c_str());
        std::memset(world_feature_flags, 0, sizeof world_feature_flags);
        world_feature_flags[FLOOR_FEATURE] = FF_FLOOR;
        std::memset((void *)wild_grid, 0, sizeof wild_grid);
        r_info = new monster_race_type[MAX_R_IDX]();
        re_info = new monster_ego_type[MAX_RE_IDX]();
        // Offset 0 holds a lone terminator, so an entry whose name is still 0 reads as empty. The
        // first real name starts at 1: after "kobold" the next one starts at 8.
        names.assign(1, '\0');
        r_name = names.data();
        re_name = names.data();
        reset_monster_list();
        NumPlayers = 0;
        generation_idle = 1;
        load_level(here);
    }

    void TearDown() override
    {
        reset_monster_list();
        for (player_type *p : players) {
            std::free(p);
        }
        players.clear();
        NumPlayers = 0;
        // Goes over every sector, since a test may have loaded levels or added dungeons away from
        // its starting one.
        for (int y = 0; y < MAX_WILD_Y; y++)
            for (int x = 0; x < MAX_WILD_X; x++) {
                worldpos w = {(int16_t)x, (int16_t)y, 0};
                free_level_cave(&w);
                if (wild_grid[y][x].dungeon)
                    remove_level_stack(&w, false);
                if (wild_grid[y][x].tower)
                    remove_level_stack(&w, true);
            }
        delete[] r_info;
        delete[] re_info;
        r_info = nullptr;
        re_info = nullptr;
        // The next test's log goes to its own file, also when the tests
        // share one process.
        log_close_all();
    }

    // Lays floor on the whole array, its outer rows and columns included; a test that needs walls
    // draws them afterwards.
    void load_level(const worldpos &w)
    {
        alloc_level_cave(&w);
        level_cave c = find_level_cave(&w);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                set_grid_feature(c, y, x, FLOOR_FEATURE);
    }

    // The level must already be in memory.
    grid_cell_type &grid(const worldpos &w, int y, int x) { return find_level_cave(&w)[y][x]; }

    // Names live in one growing text; tables keep offsets into it.
    uint32_t add_name(const char *name)
    {
        uint32_t at = (uint32_t)names.size();
        names += name;
        names += '\0';
        // Appending may move the text, so both base pointers are set again; offsets handed out
        // earlier stay valid.
        r_name = names.data();
        re_name = names.data();
        return at;
    }

    // A second call for the same index sets these fields anew but keeps the others, such as flags.
    // The name offset must fit in 16 bits.
    monster_race_type &race(int r_idx, const char *name = "kobold", int level = 5, int speed = 110,
                            int vision = 20)
    {
        monster_race_type &r = r_info[r_idx];
        r.name = (uint16_t)add_name(name);
        r.level = (int16_t)level;
        r.speed = (uint8_t)speed;
        r.vision = (uint8_t)vision;
        r.hdice = 5;
        r.hside = 8;
        return r;
    }

    monster_ego_type &ego(int e_idx, const char *name)
    {
        monster_ego_type &e = re_info[e_idx];
        e.name = add_name(name);
        e.attr = 127;
        e.symbol = 127;
        e.rarity = 1;
        return e;
    }

    // Returns the monster's index, or 0 when no slot is free.
    int place(int r_idx, const worldpos &w, int y, int x)
    {
        int i = alloc_monster_slot();
        if (!i)
            return 0;
        monster_type *m = &monster_list[i];
        m->r_idx = (int16_t)r_idx;
        m->wpos = w;
        m->my = (uint8_t)y;
        m->mx = (uint8_t)x;
        m->speed = r_info[r_idx].speed;
        m->hp = m->max_hp = 10;
        // On a level that isn't in memory the monster is listed but marked on no grid.
        if (level_cave c = find_level_cave(&w))
            c[y][x].occupant = (int16_t)i;
        return i;
    }

    // Leaves the grid's occupant alone, so a test that needs the player to block a grid marks it
    // itself.
    player_type *add_player(const worldpos &w, int y, int x, int chp = 100)
    {
        auto *p = (player_type *)std::calloc(1, sizeof(player_type));
        // Connections count from 0 but slots from 1: the first player gets connection 0, id 1000
        // and slot 1.
        p->conn = NumPlayers;
        p->id = 1000 + NumPlayers;
        p->alive = 1;
        p->store_num = -1;
        p->wpos = w;
        p->py = (int16_t)y;
        p->px = (int16_t)x;
        p->chp = (int16_t)chp;
        p->max_lev = 10;
        players.push_back(p);
        set_player_slot(++NumPlayers, p);
        // The levels' player lists may still be those of an earlier test
        // with as many players on other levels.
        level_players_changed();
        return p;
    }

    std::string server_log_text() { return read_file(dir.file("quorvex.log")); }
};
