// The real server program on free loopback ports: a client reaches it through
// the game port and walks the login up to the character choice.
#include "support/fixtures.h"
#include "support/game_server_process.h"
#include "support/proto_client.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(NetServerProcess, ClientLogsInToTheRealServer)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();

    proto_client c;
    ASSERT_TRUE(c.connect_to(s.game_port));
    ASSERT_TRUE(c.send(contact_packet("alice", "Alice", "box")));
    contact_reply_type r;
    ASSERT_TRUE(c.read_contact_reply(&r));
    packet_builder want;
    want.u8(0).u8(0).u32((uint32_t)s.game_port).u32(1);
    EXPECT_EQ(r.bytes, want.bytes);

    ASSERT_TRUE(c.send(verify_packet("alice", "Alice", "pw")));
    uint8_t result = 0;
    uint32_t magic = 0;
    ASSERT_TRUE(c.read_verify_reply(&result, &magic));
    EXPECT_EQ(result, 122);
    setup_data_type setup;
    ASSERT_TRUE(c.read_setup(&setup));
    EXPECT_EQ(setup.bytes_read, (size_t)setup.total);
    ASSERT_TRUE(c.send(login_packet("")));
    int not_admin = -1;
    std::vector<character_entry_type> chars;
    ASSERT_TRUE(c.read_account(&not_admin, &chars));
    ASSERT_TRUE(c.send(login_packet("Hero:*?")));
    uint8_t choice = 0xEE;
    ASSERT_TRUE(c.read_choice(&choice));
    EXPECT_EQ(choice, 3);

    proto_client wrong;
    ASSERT_TRUE(wrong.connect_to(s.game_port));
    ASSERT_TRUE(wrong.handshake("alice", "Alice", "not-pw"));
    ASSERT_TRUE(wrong.send(login_packet("")));
    std::string reason;
    ASSERT_TRUE(wrong.take_quit(&reason));
    EXPECT_EQ(reason, "login failure");
}

// The verify packet's names come from the client: a wrong one is logged cut
// at its first line end or escape byte, like the contact fields.
TEST(NetServerProcess, AWrongVerifyLogsItsNamesCleaned)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    proto_client c;
    ASSERT_TRUE(c.connect_to(s.game_port));
    ASSERT_TRUE(c.send(contact_packet("alice", "Alice", "box")));
    contact_reply_type r;
    ASSERT_TRUE(c.read_contact_reply(&r));
    ASSERT_TRUE(c.send(verify_packet("mallory\x1b[2J", "Eve\nForged line", "pw")));
    std::string all;
    ASSERT_TRUE(c.take_until_closed(&all));
    EXPECT_TRUE(s.wait_for_log("Client verified incorrectly (mallory, Eve)(alice, Alice)\n"))
        << s.log();
    EXPECT_EQ(s.log().find("Forged line"), std::string::npos) << s.log();
    EXPECT_EQ(s.log().find('\x1b'), std::string::npos);
}

// The play packet's first bytes come in the same read as the character
// choice, the rest later: the packet waits whole and brings the character in.
TEST(NetServerProcess, APlayPacketSplitBehindTheChoiceWaitsForItsRest)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    std::string play = play_packet();
    for (size_t cut : {1, 3, 6}) {
        SCOPED_TRACE(cut);
        proto_client late;
        ASSERT_TRUE(late.connect_to(s.game_port));
        std::string user = "user" + std::to_string(cut);
        ASSERT_TRUE(late.open_account(user, "Nick" + std::to_string(cut), "pw"));
        // The choice's reply shows that the read with the packet's head
        // has been handled.
        ASSERT_TRUE(late.send(login_packet("Hero" + std::to_string(cut)) + play.substr(0, cut)));
        uint8_t choice = 0xEE;
        ASSERT_TRUE(late.read_choice(&choice));
        EXPECT_EQ(choice, 3);
        ASSERT_TRUE(late.send(play.substr(cut)));
        std::string reply;
        ASSERT_TRUE(late.take(3, &reply)) << s.log();
        EXPECT_EQ(reply, std::string("\x02\x03\x7a", 3));
    }
}

}  // namespace
