// A server killed outright in the middle of play: nothing gets the chance to
// save, yet everything saved before must load on the next start: every
// character that left before the kill, the one that was playing, and the
// world's state file.
#include "e2e/road_client.h"
#include "e2e/saved_character.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

// The first frames of the game: the place and the pack.
bool shown_map(const std::string &s)
{
    depth_info d;
    return last_depth(s, &d) && !pack_of(s).empty();
}

TEST(KilledInPlay, EverySaveMadeBeforeTheKillLoadsAfterARestart)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();

    // Two characters play a little and leave, so their saves exist.
    const char *leavers[] = {"Firstling", "Secondly"};
    for (const char *name : leavers) {
        proto_client c;
        uint8_t choice;
        std::string nick = std::string("Leaver") + name[0];
        ASSERT_TRUE(enter_game_as(c, s.game_port, "leaver" + std::string(1, name[0]), nick, name,
                                  &choice))
            << s.log();
        std::string shown;
        ASSERT_TRUE(read_until(c, &shown, shown_map, 15000)) << s.log();
        c.close_socket();
        ASSERT_TRUE(s.wait_for_log(std::string("Goodbye ") + name + "(")) << s.log();
        // The leave hands the save to the save writer: it is made once the
        // file is there. The server state written at the next entry knows
        // him already, so a kill before his file would find no save.
        ASSERT_TRUE(file_appears(s.dir.file("lib/save/") + name)) << s.log();
    }
    ASSERT_EQ(s.log().find("could not be saved"), std::string::npos) << s.log();

    // A third one is walking when the server is killed.
    {
        proto_client c;
        uint8_t choice;
        ASSERT_TRUE(enter_game_as(c, s.game_port, "stayer", "Stayer", "Midstride", &choice))
            << s.log();
        std::string shown;
        ASSERT_TRUE(read_until(c, &shown, shown_map, 15000)) << s.log();
        for (int i = 0; i < 20; i++) {
            packet_builder walk;
            walk.u8(70).u8(i % 2 ? 4 : 6);
            ASSERT_TRUE(c.send(walk.bytes));
        }
        s.kill_now();
    }

    size_t mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log();
    std::string restart = s.log().substr(mark);
    EXPECT_EQ(restart.find("broken server savefile"), std::string::npos) << restart;

    // Each earlier character is known and loads from its save.
    const char *everyone[] = {"Firstling", "Secondly", "Midstride"};
    for (const char *name : everyone) {
        proto_client c;
        uint8_t choice = 0xEE;
        std::string user = std::string(name) == "Midstride" ? "stayer" : "leaver" + std::string(1, name[0]);
        std::string nick = std::string(name) == "Midstride" ? "Stayer" : "Leaver" + std::string(1, name[0]);
        ASSERT_TRUE(enter_game_as(c, s.game_port, user, nick, name, &choice)) << s.log();
        // The one killed in play was never saved: it may come back new.
        if (std::string(name) != "Midstride") {
            EXPECT_EQ(choice, 0) << name << " is known";
            EXPECT_TRUE(s.wait_for_log(std::string("Loaded character ") + name + " on", mark))
                << s.log().substr(mark);
        }
        std::string shown;
        EXPECT_TRUE(read_until(c, &shown, shown_map, 15000)) << name;
        c.close_socket();
        ASSERT_TRUE(s.wait_for_log(std::string("Goodbye ") + name + "(", mark)) << s.log();
    }
    EXPECT_EQ(s.log().substr(mark).find("could not be"), std::string::npos) << s.log().substr(mark);

    // The world state written after the kill loads as well.
    EXPECT_EQ(s.console_command(16), 16);
    EXPECT_NE(s.wait_exit(), -1);
    mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log();
    EXPECT_EQ(s.log().substr(mark).find("broken server savefile"), std::string::npos);
}

}  // namespace
