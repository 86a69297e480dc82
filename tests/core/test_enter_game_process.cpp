// The main road against the real server program: a client creates a new
// character and enters the game, leaves, and comes back to the same one.
#include "core/protocol.h"
#include "support/fixtures.h"
#include "support/game_server_process.h"
#include "support/proto_client.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Logs in and chooses the character; the choice reply (3 new, 0 known).
bool choose(proto_client &c, int port, const std::string &name, uint8_t *choice)
{
    if (!c.connect_to(port) || !c.open_account("bob", "Bob", "pw"))
        return false;
    return c.send(login_packet(name)) && c.read_choice(choice);
}

// The bytes of the play reply, the party packet of a character in no party
// (slot 0, "Neutral") and the end of frame.
const std::string entry_bytes = std::string("\x02\x03\x7a", 3) + std::string("\x3f", 1) +
                                std::string("Party  : Neutral\0\0\0", 19) +
                                std::string("\x0b", 1);

TEST(EnterGameProcess, NewCharacterEntersAndComesBackToTheSameCharacter)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    {
        proto_client c;
        uint8_t choice = 0xEE;
        ASSERT_TRUE(choose(c, s.game_port, "Hero", &choice));
        EXPECT_EQ(choice, 3);   // a new character
        ASSERT_TRUE(c.send(play_packet()));
        std::string got;
        ASSERT_TRUE(c.take(entry_bytes.size(), &got));
        EXPECT_EQ(got, entry_bytes);
        ASSERT_TRUE(s.wait_for_log("Trying to log in with character Hero..."));
        // An account not yet validated is told how to play, in the next frame.
        const std::string hints =
            "\x2e\xffRTurn off numlock and hit SHIFT + numkeys to run (move quickly)." +
            std::string(1, '\0') +
            "\x2e\xffRHit '?' key for help. Hit ':' to chat. Hit '@' to see who is online." +
            std::string(1, '\0');
        std::string more;
        ASSERT_TRUE(c.take(hints.size(), &more)) << s.log();
        EXPECT_EQ(more, hints);
        // Then the character sheet, the map and the pack: the status packets
        // (26: race 0, class 0), a row of the map (41) and the pack's first
        // slot (30, 'a'), in this order.
        std::string rest, byte;
        c.timeout_ms = 1000;
        while (rest.size() < 65536 && c.take(1, &byte))
            rest += byte;
        size_t status = rest.find(std::string("\x1a\0\0\0\0", 5));
        ASSERT_NE(status, std::string::npos);
        size_t map = rest.find(std::string("\x29\0", 2), status);
        ASSERT_NE(map, std::string::npos);
        EXPECT_NE(rest.find(std::string("\x1e" "a", 2), map), std::string::npos);
        EXPECT_EQ(rest.back(), '\x0b');   // the batch ends with the end of frame
        // A client that knows only the server's layout table reads every
        // packet of these frames, the skill definitions among them.
        bool skills = false;
        for (size_t at = 0; at < rest.size();) {
            std::string why;
            long n = server_packet_length(rest, at, &why);
            ASSERT_GT(n, 0) << "at byte " << at << ", type " << (int)(uint8_t)rest[at] << ": "
                            << why;
            skills = skills || (uint8_t)rest[at] == PKT_SKILL_INIT;
            at += (size_t)n;
        }
        EXPECT_TRUE(skills);
    }
    ASSERT_TRUE(s.wait_for_log("Goodbye Hero(Bob)"));

    proto_client again;
    uint8_t choice = 0xEE;
    ASSERT_TRUE(choose(again, s.game_port, "Hero", &choice));
    EXPECT_EQ(choice, 0);   // the character is known now
    ASSERT_TRUE(again.send(play_packet()));
    std::string got;
    ASSERT_TRUE(again.take(entry_bytes.size(), &got)) << s.log();
    EXPECT_EQ(got, entry_bytes);
    EXPECT_EQ(s.log().find("Character Hero could not be saved"), std::string::npos) << s.log();
    EXPECT_TRUE(s.wait_for_log("Loaded character Hero")) << s.log();
}

}  // namespace
