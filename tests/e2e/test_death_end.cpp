// A character's end against the real server: a new character of a validated
// account commits suicide, the server closes his connection with the reason,
// the score list of the status port holds him, and his name makes a fresh
// character after a restart, also after a kill just after the death.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

bool shown_map(const std::string &s)
{
    depth_info d;
    return last_depth(s, &d) && !pack_of(s).empty();
}

// Enters as the character, commits suicide and reads the quit reason.
// expect_choice 0xEE takes either choice: after a kill the world state may
// still list the name, whose dead save then makes a fresh character.
void commit_suicide(game_server_process &s, const std::string &name, uint8_t expect_choice)
{
    proto_client c;
    uint8_t choice = 0xEE;
    ASSERT_TRUE(enter_game_as(c, s.game_port, "mortal", "Mortal", name, &choice)) << s.log();
    if (expect_choice != 0xEE) {
        EXPECT_EQ(choice, expect_choice) << name;
    }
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

// A death dealt by the game, not chosen: the spam control's "hypoxia" ends a
// new character (whose mode has no ghost). He is told, the other player
// hears it, the connection closes with the score, the score list holds him,
// and after a restart the name starts afresh.
TEST(DeathEnd, DeathByTheSpamControlEndsTheCharacterForGood)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(prepare_account(s.dir.path, "Mortal", 0));
    ASSERT_TRUE(prepare_account(s.dir.path, "Onlooker", 0));

    proto_client witness;
    uint8_t choice;
    ASSERT_TRUE(enter_game_as(witness, s.game_port, "onlooker", "Onlooker", "Seer", &choice)) << s.log();
    std::string heard;
    ASSERT_TRUE(read_until(witness, &heard, shown_map, 15000)) << s.log();
    {
        proto_client c;
        ASSERT_TRUE(enter_game_as(c, s.game_port, "mortal", "Mortal", "Spectre", &choice)) << s.log();
        std::string seen;
        ASSERT_TRUE(read_until(c, &seen, shown_map, 15000)) << s.log();
        for (int i = 0; i < 90; i++) {
            packet_builder b;
            b.u8(46).text("spam " + std::to_string(i));
            ASSERT_TRUE(c.send(b.bytes));
        }
        std::string rest;
        ASSERT_TRUE(c.take_until_closed(&rest)) << s.log();
        seen += rest;
        EXPECT_NE(seen.find("\xff" "a**\xff" "rYou have been killed by hypoxia.\xff" "a**"),
                  std::string::npos);
        EXPECT_NE(seen.find("Killed by hypoxia ("), std::string::npos) << "the quit reason";
    }
    EXPECT_TRUE(read_until(
        witness, &heard,
        [](const std::string &t) {
            return t.find("Spectre (1) was killed and destroyed by hypoxia.") != std::string::npos;
        },
        15000));
    EXPECT_EQ(heard.find("Spectre has left the game"), std::string::npos);
    witness.close_socket();
    EXPECT_NE(s.log().find("Spectre (1) was killed and destroyed by hypoxia for 0 damage at"),
              std::string::npos);
    EXPECT_NE(status_report(s).find("who=Spectre\nhow=hypoxia\n"), std::string::npos);

    EXPECT_EQ(s.console_command(16), 16);
    EXPECT_NE(s.wait_exit(), -1);
    size_t mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log();
    commit_suicide(s, "Spectre", 3);
    EXPECT_EQ(s.log().substr(mark).find("Loaded character Spectre"), std::string::npos);
}

}  // namespace
