// The slash commands through the real server: two players type chat lines
// beginning with '/' and read the answers in their message packets.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

const char *const COMMAND_LIST = "please type '/help' for detailed help.";

TEST(SlashCommands, DiceTimeAndTheAdministratorsGate)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    for (const char *nick : {"Alice", "Bob"})
        ASSERT_TRUE(prepare_account(s.dir.path, nick, 0));
    typist alice, bob;
    uint8_t choice;
    ASSERT_TRUE(enter_game_as(alice.c, s.game_port, "alice", "Alice", "Alice", &choice)) << s.log();
    ASSERT_TRUE(enter_game_as(bob.c, s.game_port, "bob", "Bob", "Bob", &choice)) << s.log();

    ASSERT_TRUE(alice.c.send(chat_packet("/time")));
    EXPECT_TRUE(alice.shows("Current server time is ")) << s.log();
    ASSERT_TRUE(alice.c.send(chat_packet("/dice 101")));
    EXPECT_TRUE(alice.shows("Number of dice must be between 1 and 100!")) << s.log();

    // A throw waits for the energy of one action; until then the line is
    // dropped, so it is typed again a bounded number of times.
    bool thrown = false;
    for (int i = 0; i < 20 && !thrown; i++) {
        ASSERT_TRUE(alice.c.send(chat_packet("/dice 3")));
        thrown = alice.shows("You throw 3 dice and get a ", 1000);
    }
    EXPECT_TRUE(thrown) << s.log();

    for (const char *line : {"/kick Bob", "/lua x", "/nosuchword"}) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(bob.c.send(chat_packet(line)));
        EXPECT_TRUE(bob.shows(COMMAND_LIST)) << s.log();
    }
    // The server is still serving both.
    ASSERT_TRUE(bob.c.send(chat_packet("/mar")));
    EXPECT_TRUE(bob.shows("The heavens are ready to accept your martyrium.")) << s.log();
}

} // namespace
