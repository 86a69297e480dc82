// A kill quest held by a character survives a restart of the real server:
// the character is reminded of it on entering, and once the quest is older
// than a game day it fails with the character told so.
#include "e2e/road_client.h"
#include "e2e/saved_character.h"
#include "support/game_server_process.h"

#include "core/connection.h"
#include "core/log.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/init.h"
#include "data/paths.h"
#include "data/player_file.h"
#include "data/server_state.h"
#include "data/text_files.h"
#include "monster/monster_race.h"
#include "player/kill_quest.h"
#include "player/player.h"
#include "world/worldpos.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

bool shown_map(const std::string &s)
{
    depth_info d;
    return last_depth(s, &d) && !pack_of(s).empty();
}

const char *const HERO = "Questhand";

// Run by the engine in a process of its own inside the stopped server's run
// directory: gives the saved character a running quest of 3 kills that began
// `age` turns before the saved game turn. With `age` below 0 the quest is
// older than a game day and the game turn is set ten seconds of play before
// a minute's upkeep. Exits 0 on success.
[[noreturn]] void give_saved_quest(int32_t age)
{
    open_saved_world();
    if (age < 0) {
        int32_t fps = cfg.fps > 0 ? cfg.fps : 60;
        turn = fps * 60 * 10 - 10 * fps;
        age = 230500;
    }
    int race = 0;
    for (int i = 1; i < MAX_R_IDX && !race; i++)
        if (r_info[i].level >= 3 && !(r_info[i].flags1 & RF1_UNIQUE) && r_info[i].name)
            race = i;
    if (!race)
        _exit(3);
    player_type *p = load_saved_character(HERO);
    std::memset(kill_quest_table, 0, sizeof kill_quest_table);
    kill_quest_table[0] = {1, 7, (uint16_t)race, 0x13, p->id, (int32_t)((uint32_t)turn - (uint32_t)age)};
    next_kill_quest_id = 8;
    p->quest_id = 7;
    p->quest_num = 3;
    if (!save_player(1) || !save_server_state())
        _exit(5);
    server_log("quest 7 begun at turn %d, now %d\n", kill_quest_table[0].start_turn, turn);
    _exit(0);
}

bool reminded(const std::string &s)
{
    size_t at = s.find("\xffoYour quest to kill \xffy" "3 \xffg");
    return at != std::string::npos && s.find(" \xffois not complete.", at) != std::string::npos;
}

TEST(KillQuestRestart, QuestSurvivesARestartRemindsAndFailsAfterADay)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    {
        proto_client c;
        uint8_t choice;
        ASSERT_TRUE(enter_game_as(c, s.game_port, "quester", "Quester", HERO, &choice)) << s.log();
        std::string shown;
        ASSERT_TRUE(read_until(c, &shown, shown_map, 15000)) << s.log();
        c.close_socket();
        ASSERT_TRUE(s.wait_for_log(std::string("Goodbye ") + HERO + "(")) << s.log();
    }
    // The character's save is written as he leaves; the world's first state
    // file, queued when he entered, may still be on its way.
    ASSERT_TRUE(file_appears(s.dir.file("lib/save/") + HERO)) << s.log();
    ASSERT_TRUE(file_appears(s.dir.file("lib/save/server"))) << s.log();
    s.kill_now();

    // A quest well inside its day: the character is reminded after a restart.
    s.child_main = [] { give_saved_quest(1000); };
    ASSERT_TRUE(s.launch());
    ASSERT_EQ(s.wait_exit(), 0) << read_file(s.dir.file("prepare.log"));
    s.child_main = nullptr;
    size_t mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log();
    {
        proto_client c;
        uint8_t choice = 0xEE;
        ASSERT_TRUE(enter_game_as(c, s.game_port, "quester", "Quester", HERO, &choice)) << s.log();
        EXPECT_EQ(choice, 0);
        std::string shown;
        EXPECT_TRUE(read_until(c, &shown, reminded, 15000)) << s.log().substr(mark);
        c.close_socket();
        ASSERT_TRUE(s.wait_for_log(std::string("Goodbye ") + HERO + "(", mark)) << s.log();
    }
    s.kill_now();

    // The quest set back by more than a day: the character enters while it
    // still runs, and the next minute's upkeep fails it and tells him so.
    s.child_main = [] { give_saved_quest(-1); };
    ASSERT_TRUE(s.launch());
    ASSERT_EQ(s.wait_exit(), 0) << read_file(s.dir.file("prepare.log"));
    s.child_main = nullptr;
    mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log();
    {
        proto_client c;
        uint8_t choice = 0xEE;
        ASSERT_TRUE(enter_game_as(c, s.game_port, "quester", "Quester", HERO, &choice)) << s.log();
        std::string shown;
        EXPECT_TRUE(read_until(c, &shown, reminded, 15000)) << s.log().substr(mark);
        // The upkeep after the day has passed fails it.
        EXPECT_TRUE(read_until(
            c, &shown,
            [](const std::string &t) { return t.find("\xffoYou have failed your quest") != std::string::npos; },
            120000))
            << s.log().substr(mark) << read_file(s.dir.file("prepare.log"));
        c.close_socket();
        ASSERT_TRUE(s.wait_for_log(std::string("Goodbye ") + HERO + "(", mark)) << s.log();
    }
}

}  // namespace
