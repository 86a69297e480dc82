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

}  // namespace
