// A start town for the character tests: a 64 by 64 world whose start sector
// (32, 32) is a town level of open floor in memory, a save directory in a
// fresh working directory, and an empty character table.
#pragma once

#include "core/log.h"
#include "data/config.h"
#include "data/paths.h"
#include "data/save_queue.h"
#include "player/id_table.h"
#include "player/player.h"
#include "player/skills.h"
#include "support/fixtures.h"
#include "support/restored.h"
#include "world/cave.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

constexpr int TEST_FLOOR = 1;
constexpr int TEST_WALL = 56;

class PlayerWorld : public ::testing::Test {
protected:
    temp_dir dir;
    std::string old_cwd;
    std::string save_dir;
    worldpos town = {32, 32, 0};
    skill_definition_type skill_defs[MAX_SKILLS];
    restored<char *> kept_save_path{lib_dir_save};
    restored<skill_definition_type *> kept_skills{s_info};

    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        old_cwd = buf;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        // A test before this one in the same process may have logged without
        // a fixture, which opened a log of its own: this test's lines must go
        // to its own directory.
        log_close_all();
        log_open_at(dir.file("quorvex.log").c_str());
        save_dir = dir.file("save");
        ASSERT_EQ(mkdir(save_dir.c_str(), 0755), 0);
        lib_dir_save = const_cast<char *>(save_dir.c_str());
        reset_server_opts();

        std::memset(world_feature_flags, 0, sizeof world_feature_flags);
        world_feature_flags[TEST_FLOOR] = FF_FLOOR;
        std::memset(wild_grid, 0, sizeof wild_grid);
        std::memset(skill_defs, 0, sizeof skill_defs);
        s_info = skill_defs;
        wild_grid[32][32].terrain = 10;
        alloc_level_cave(&town);
        level_cave cave = find_level_cave(&town);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                set_grid_feature(cave, y, x, (y == 0 || x == 0 || y == MAX_HGT - 1 || x == MAX_WID - 1) ? TEST_WALL : TEST_FLOOR);
        set_level_arrive_y(&town, 20);
        set_level_arrive_x(&town, 40);
        NumPlayers = 0;
        next_character_id = 1;
    }

    void TearDown() override
    {
        for (int i = 1; i < MAX_PLAYERS; i++) {
            free_player_record(Players_real[i]);
            set_player_slot(i, nullptr);
        }
        NumPlayers = 0;
        // Saves queued by the test land in its directory before it goes,
        // and no writer thread is left for the tests after it.
        stop_save_writer();
        for (auto &head : player_id_buckets)
            while (head)
                remove_player_id_entry(head->id);
        for (int y = 0; y < MAX_WILD_Y; y++)
            for (int x = 0; x < MAX_WILD_X; x++) {
                worldpos w = {(int16_t)x, (int16_t)y, 0};
                if (wild_grid[y][x].cave) {
                    wild_grid[y][x].players = 0;
                    free_level_cave(&w);
                }
            }
        lib_dir_save = nullptr;
        s_info = nullptr;
        log_close_all();
        EXPECT_EQ(chdir(old_cwd.c_str()), 0);
    }

    // A character standing at (y, x) of the town, in play at the next index.
    player_type *add_standing(const char *name, int y, int x)
    {
        player_type *p = alloc_player_record();
        std::strncpy(p->name, name, sizeof p->name - 1);
        p->wpos = town;
        p->py = (int16_t)y;
        p->px = (int16_t)x;
        p->conn = 1;
        set_player_slot(++NumPlayers, p);
        find_level_cave(&town)[y][x].occupant = (int16_t)-NumPlayers;
        return p;
    }
};
