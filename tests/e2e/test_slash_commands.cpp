// The slash commands through the real server: two players type chat lines
// beginning with '/' and read the answers in their message packets.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

// Packet 64: a request of the knowledge menu, its kind and the first line.
std::string knowledge(int kind, int line)
{
    packet_builder b;
    b.u8(64).u8(kind).u16(line);
    return b.bytes;
}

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
    // The help file is offered, paged by request 4, and given up by request 0.
    ASSERT_TRUE(bob.c.send(chat_packet("/help")));
    ASSERT_TRUE(bob.c.send(knowledge(4, 0)));
    EXPECT_TRUE(bob.shows("Commands typed as chat lines")) << s.log();
    ASSERT_TRUE(bob.c.send(knowledge(0, 0)));
    ASSERT_TRUE(bob.c.send(knowledge(4, 0)));
    ASSERT_TRUE(bob.c.send(chat_packet("/mar")));
    // Everything up to the answer to the next line, in the order sent.
    auto until_martyrium = [&](std::string *got) {
        *got = bob.seen;
        bob.seen.clear();
        return read_until(
            bob.c, got,
            [](const std::string &t) { return t.find("martyrium.") != std::string::npos; }, 15000);
    };
    std::string after_close;
    ASSERT_TRUE(until_martyrium(&after_close)) << s.log();
    EXPECT_EQ(after_close.find("Commands typed as chat lines"), std::string::npos);

    // A player's list of players names the others but not where they play from.
    ASSERT_TRUE(bob.c.send(knowledge(3, 0)));
    ASSERT_TRUE(bob.c.send(chat_packet("/mar")));
    std::string list;
    ASSERT_TRUE(until_martyrium(&list)) << s.log();
    EXPECT_NE(list.find("Alice the"), std::string::npos) << list;
    for (const char *host : {"alice@", "Alice@", "@127.", "@localhost"})
        EXPECT_EQ(list.find(host), std::string::npos) << host;
}

} // namespace
