// A character's end against the real server: a new character of a validated
// account commits suicide, the server closes his connection with the reason,
// the score list of the status port holds him, and his name makes a fresh
// character after a restart, also after a kill just after the death.
#include "e2e/road_client.h"
#include "core/console_client.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

bool shown_map(const std::string &s)
{
    depth_info d;
    return last_depth(s, &d) && !pack_of(s).empty();
}

std::string status_report(const game_server_process &s)
{
    int fd = console_test_connect(s.gw_port);
    if (fd < 0)
        return "";
    std::string reply = console_test_read_all(fd);
    close(fd);
    return reply;
}

// Enters as the character, commits suicide and reads the quit reason.
// expect_choice 0xEE takes either choice: after a kill the world state may
// still list the name, whose dead save then makes a fresh character.
void commit_suicide(game_server_process &s, const std::string &name, uint8_t expect_choice)
{
    proto_client c;
    uint8_t choice = 0xEE;
    ASSERT_TRUE(enter_game_as(c, s.game_port, "mortal", "Mortal", name, &choice)) << s.log();
    if (expect_choice != 0xEE)
        EXPECT_EQ(choice, expect_choice) << name;
    std::string seen;
    ASSERT_TRUE(read_until(c, &seen, shown_map, 15000)) << s.log();
    packet_builder quit;
    quit.u8(114).u8(0);
    ASSERT_TRUE(c.send(quit.bytes));
    std::string reason;
    ASSERT_TRUE(c.take_quit(&reason)) << s.log();
    EXPECT_EQ(reason, "Committed suicide");
}

TEST(DeathEnd, ASuicideIsScoredAndTheNameStartsAfreshAfterRestartAndKill)
{
    game_server_process s;
    s.extra_config = "QUIT_BAN_MODE = 0\n";
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(prepare_account(s.dir.path, "Mortal", 0));

    commit_suicide(s, "Brevis", 3);
    ASSERT_TRUE(s.wait_for_log("Brevis (1) committed suicide.\n")) << s.log();
    std::string report = status_report(s);
    EXPECT_NE(report.find("who=Brevis\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("player=Brevis\n"), std::string::npos) << report;
    EXPECT_EQ(s.log().find("Brevis has left the game"), std::string::npos);

    // A clean restart: the name is free for a new character.
    EXPECT_EQ(s.console_command(16), 16);
    EXPECT_NE(s.wait_exit(), -1);
    size_t mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log();
    commit_suicide(s, "Brevis", 3);
    ASSERT_TRUE(s.wait_for_log("Brevis (1) committed suicide.\n", mark)) << s.log().substr(mark);

    // Killed outright just after the death: the save says dead, the score
    // line is there, and the name again starts afresh.
    s.kill_now();
    mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log();
    report = status_report(s);
    EXPECT_NE(report.find("who=Brevis\n"), std::string::npos) << report;
    commit_suicide(s, "Brevis", 0xEE);
    ASSERT_TRUE(s.wait_for_log("Brevis (1) committed suicide.\n", mark)) << s.log().substr(mark);
    EXPECT_EQ(s.log().substr(mark).find("Loaded character Brevis"), std::string::npos);
}

}  // namespace
