// The login handshake over real loopback sockets, against the network layer
// running in a child process.
#include "core/bans.h"
#include "core/connection.h"
#include "core/login.h"
#include "player/player.h"
#include "support/fixtures.h"
#include "support/net_harness.h"
#include "support/proto_client.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Each test runs its own server in a child process and meets it through clients. dir comes before
// server because the server is built with its path and, on destruction, has to go before its
// directory.
struct login_test : ::testing::Test {
    temp_dir dir;
    net_harness server{dir.path};

    // Not part of SetUp, so that a test can first write files into dir or set prepare and
    // turn_step, which have to be in place when the child starts. A failed ASSERT here ends this
    // helper but not the test that called it.
    void start()
    {
        ASSERT_TRUE(server.start());
    }
    void connect(proto_client &c)
    {
        ASSERT_TRUE(c.connect_to(server.game_port));
    }
    // Takes the log as it stands and waits for nothing, unlike wait_for_log(), so a line still to
    // be written is not counted.
    int count(const std::string &text)
    {
        std::string log = server.log();
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            n++;
        return n;
    }
};

std::string be32(int32_t v)
{
    packet_builder b;
    b.u32((uint32_t)v);
    return b.bytes;
}

TEST_F(login_test, accepted_contact_gets_request_status_port_and_one)
{
    start();
    proto_client c;
    connect(c);
    ASSERT_TRUE(c.send(contact_packet("alice", "Alice", "box")));
    contact_reply_type r;
    ASSERT_TRUE(c.read_contact_reply(&r));
    // 00 00 <port> 00 00 00 01: with game port 18348 the bytes are
    // 00 00 00 00 47 AC 00 00 00 01.
    EXPECT_EQ(r.bytes, std::string(2, '\0') + be32(server.game_port) + be32(1));
}

struct refusal_case {
    const char *what;
    std::string nick;
    int version;
    int status;
    int number;
};

TEST_F(login_test, refused_contacts_get_their_status_and_keep_the_socket)
{
    server.prepare = [] { ban_address("127.0.0.2", 5); };
    start();
    // A version too low and one too high get statuses of their own, 1 and 13, so a client can tell
    // which side is behind.
    const refusal_case cases[] = {
        {"account name with '{'", "Ali{ce", CLIENT_PROTOCOL_VERSION, 10, 0},
        {"old client", "Alice", 0x4402, 1, 0},
        {"new client", "Alice", 0x4404, 13, 0},
    };
    for (const refusal_case &k : cases) {
        SCOPED_TRACE(k.what);
        proto_client c;
        connect(c);
        ASSERT_TRUE(c.send(contact_packet("alice", k.nick, "box", k.version)));
        contact_reply_type r;
        ASSERT_TRUE(c.read_contact_reply(&r));
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.number, k.number);
        EXPECT_EQ(r.one, 1);
        // The socket stays open for another try.
        ASSERT_TRUE(c.send(contact_packet("alice", "Alice", "box")));
        ASSERT_TRUE(c.read_contact_reply(&r));
        EXPECT_EQ(r.status, 0);
    }
    EXPECT_NE(server.log().find("Connection refused(10).. Ali=alice@box (127.0.0.1/"),
              std::string::npos);
    EXPECT_EQ(count("Connection refused(1).."), 1);
    EXPECT_EQ(count("Connection refused(13).."), 1);
}

TEST_F(login_test, banned_address_full_game_and_full_table_are_refused)
{
    // Each case needs a server of its own, since prepare changes the server's globals for good.
    struct setting {
        const char *what;
        std::function<void()> prepare;
        int status;
        int number;
    } settings[] = {
        {"banned", [] { ban_address("127.0.0.1", 5); }, 12, 0},
        {"game full", [] { NumPlayers = 1023; }, 2, 0},
        {"table full",
         [] {
             // Every slot taken by a connection that never times out.
             for (int32_t i = 0; i < max_connections; i++) {
                 // The slots have no socket behind them (-1), and the large timeout keeps the
                 // server from clearing them before the client arrives.
                 connections[i].state = CS_LOGIN;
                 connections[i].timeout = 1 << 24;
                 connections[i].conn_id = -1;
                 connections[i].write_buf.sock = -1;
             }
         },
         9, -1},
    };
    for (const setting &s : settings) {
        SCOPED_TRACE(s.what);
        temp_dir d;
        net_harness h(d.path);
        h.prepare = s.prepare;
        ASSERT_TRUE(h.start());
        proto_client c;
        ASSERT_TRUE(c.connect_to(h.game_port));
        ASSERT_TRUE(c.send(contact_packet("alice", "Alice", "box")));
        contact_reply_type r;
        ASSERT_TRUE(c.read_contact_reply(&r));
        EXPECT_EQ(r.status, s.status);
        EXPECT_EQ(r.number, s.number);
        EXPECT_TRUE(h.wait_for_log("Connection refused(" + std::to_string(s.status) + ")"));
        if (s.status == 9) {
            EXPECT_NE(h.log().find("Full house for alice(Alice)@box"), std::string::npos);
        }
    }
}

TEST_F(login_test, allowlist_lists_exact_names_only)
{
    // The second line carries a trailing blank: it does not list "Bob".
    write_file(dir.file("allowlist"), "Alice\nBob \n");
    start();
    const std::pair<const char *, int> cases[] = {{"Alice", 0}, {"Bob", 11}, {"Carol", 11}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.first);
        proto_client c;
        connect(c);
        ASSERT_TRUE(c.send(contact_packet("user", k.first, "box")));
        contact_reply_type r;
        ASSERT_TRUE(c.read_contact_reply(&r));
        EXPECT_EQ(r.status, k.second);
    }
}

TEST_F(login_test, verify_and_setup_data)
{
    std::string news;
    for (int i = 0; i < 30; i++)
        news += (i == 1 ? std::string(200, 'x') : "News line " + std::to_string(i)) + "\n";
    write_file(dir.file("news.txt"), news);
    start();
    proto_client c;
    connect(c);
    ASSERT_TRUE(c.send(contact_packet("alice", "Alice", "box")));
    contact_reply_type r;
    ASSERT_TRUE(c.read_contact_reply(&r));
    // The second name differs from the one in the contact packet and is accepted; the welcome line
    // still shows Alice.
    ASSERT_TRUE(c.send(verify_packet("alice", "whatever", "secret-pass")));
    uint8_t result = 0;
    uint32_t magic = 0;
    ASSERT_TRUE(c.read_verify_reply(&result, &magic));
    // 122 accepts; a refusal carries 121 (0x79) instead.
    EXPECT_EQ(result, 122);

    setup_data_type s;
    ASSERT_TRUE(c.read_setup(&s));
    // 23 rows of 120 bytes; the other 454 of the 3,214 bytes go to the rest of the setup data.
    EXPECT_EQ(s.news_size, 2760);
    EXPECT_EQ(s.fps, 60);
    EXPECT_EQ(s.race_count, 16);
    EXPECT_EQ(s.class_count, 12);
    EXPECT_EQ(s.total, 3214);
    EXPECT_EQ(s.bytes_read, 3214u);
    EXPECT_EQ(s.races[0].title, "Human");
    EXPECT_EQ(s.races[15].title, "Vampire");
    EXPECT_EQ(s.races[2].choice, 0xB77u);
    EXPECT_EQ(s.races[7].adj[0], 4);
    EXPECT_EQ(s.races[7].adj[5], -6);
    EXPECT_EQ(s.classes[11].title, "Runemaster");
    EXPECT_EQ(s.classes[1].adj[0], 5);
    EXPECT_EQ(s.news.substr(0, 12), std::string("News line 0") + '\0');
    EXPECT_EQ(s.news.substr(120, 120), std::string(120, 'x'));   // cut, no NUL
    // Row 2 starts at 2 * 120, whatever the length of the lines before: the 80 letters cut from
    // row 1 do not run on.
    EXPECT_EQ(s.news.substr(240, 11), "News line 2");
    EXPECT_EQ(s.news.substr(22 * 120, 12), std::string("News line 22") );
    EXPECT_EQ(s.news.find("News line 23"), std::string::npos);

    EXPECT_TRUE(server.wait_for_log("Welcome Alice=alice@box (127.0.0.1/"));
    EXPECT_EQ(server.log().find("secret-pass"), std::string::npos);
}

TEST_F(login_test, bad_verify_packets_end_the_connection)
{
    start();
    // The packets are joined from two strings because \x01 with an a behind it would read as one
    // longer hex number. The short packet stops inside the user name, and the server ends the
    // connection instead of waiting for the rest.
    struct verify_case {
        const char *what;
        std::string packet;
        const char *reason;
    } cases[] = {
        // The user name must match exactly, case included.
        {"user name differs in case", verify_packet("Alice", "Alice", "pw"), "verify incorrect"},
        {"wrong type", std::string("\x02") + "alice", "not connecting"},
        {"short packet", std::string("\x01") + "ali", "verify broken"},
    };
    for (const verify_case &k : cases) {
        SCOPED_TRACE(k.what);
        proto_client c;
        connect(c);
        ASSERT_TRUE(c.send(contact_packet("alice", "Alice", "box")));
        contact_reply_type r;
        ASSERT_TRUE(c.read_contact_reply(&r));
        ASSERT_TRUE(c.send(k.packet));
        std::string all;
        ASSERT_TRUE(c.take_until_closed(&all));
        // First comes the refusal 02 01 79, then a quit packet: 04, the reason with its NUL, and
        // 0B as the last byte. Comparing all bytes up to the close shows that nothing else was
        // sent.
        EXPECT_EQ(all.substr(0, 3), "\x02\x01\x79");
        EXPECT_EQ(all.substr(3), std::string("\x04") + k.reason + '\0' + '\x0b');
        EXPECT_TRUE(server.wait_for_log(std::string("(\"") + k.reason + "\")"));
    }
}

TEST_F(login_test, bytes_behind_the_contact_packet_are_kept)
{
    start();
    proto_client c;
    connect(c);
    // One write carries both packets, so the server may read them together. What lies behind the
    // contact packet has to be moved along to the new connection, or the client would wait in vain
    // for its verify reply.
    ASSERT_TRUE(c.send(contact_packet("alice", "Alice", "box") + verify_packet("alice", "Alice", "pw")));
    contact_reply_type r;
    ASSERT_TRUE(c.read_contact_reply(&r));
    EXPECT_EQ(r.status, 0);
    uint8_t result = 0;
    uint32_t magic = 0;
    ASSERT_TRUE(c.read_verify_reply(&result, &magic));
    EXPECT_EQ(result, 122);
    setup_data_type s;
    EXPECT_TRUE(c.read_setup(&s));
}

TEST_F(login_test, account_step_creates_the_account_and_refuses_a_wrong_password)
{
    start();
    {
        // The first client lives in this block so that it is gone before the same account logs in
        // again. Its password, the first for this name, becomes the account's.
        proto_client c;
        connect(c);
        ASSERT_TRUE(c.handshake("alice", "Alice", "right"));
        // An empty login packet asks for the account step; a filled one names the character.
        ASSERT_TRUE(c.send(login_packet("")));
        int not_admin = -1;
        std::vector<character_entry_type> chars;
        ASSERT_TRUE(c.read_account(&not_admin, &chars));
        EXPECT_EQ(not_admin, 1);
        EXPECT_TRUE(chars.empty());
    }
    proto_client c;
    connect(c);
    ASSERT_TRUE(c.handshake("alice", "Alice", "wrong"));
    ASSERT_TRUE(c.send(login_packet("")));
    std::string reason;
    ASSERT_TRUE(c.take_quit(&reason));
    EXPECT_EQ(reason, "login failure");
    EXPECT_EQ(server.log().find("right"), std::string::npos);
    EXPECT_EQ(server.log().find("wrong"), std::string::npos);
}

TEST_F(login_test, character_choice_mends_the_name_and_the_play_packet_waits_for_its_rest)
{
    start();
    proto_client c;
    connect(c);
    ASSERT_TRUE(c.open_account("alice", "Alice", "pw"));
    ASSERT_TRUE(c.send(login_packet("Hero:*?")));
    uint8_t choice = 0xEE;
    ASSERT_TRUE(c.read_choice(&choice));
    EXPECT_EQ(choice, 3);   // a new character
    EXPECT_TRUE(server.wait_for_log("Player Alice chooses character 'Hero:*?' (strlen=7)"));

    std::string play = play_packet();
    ASSERT_EQ(play.size(), 5233u);
    // 2,600 bytes now and the other 2,633 later: the server has to hold back the packet until all
    // 5,233 are there.
    ASSERT_TRUE(c.send(play.substr(0, 2600)));
    // The first half alone is not handled: the connection keeps waiting,
    // and a later login step still works on it.
    ASSERT_TRUE(c.send(play.substr(2600)));
    // The whole packet brings the character in, once.
    std::string reply;
    ASSERT_TRUE(c.take(3, &reply));
    EXPECT_EQ(reply, std::string("\x02\x03\x7a"));
    // No goodbye: the half packet did not end the connection, unlike a short verify packet.
    EXPECT_EQ(count("Goodbye"), 0);
}

TEST_F(login_test, unsafe_or_forbidden_character_names_are_refused)
{
    write_file(dir.file("forbidlist"), "Satan\n");
    start();
    const std::pair<std::string, const char *> cases[] = {
        {"Bad\"name", "Security violation"},
        {"Bad\\name", "Security violation"},
        {"Bad/name", "Security violation"},
        {"Bad\x01name", "Security violation"},
        {"Bad\xffname", "Security violation"},
        {"lowercase", "Security violation"},
        {"Satan", "Forbidden character name. Please choose a different name."},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.first);
        // A refusal ends the connection, so each name needs a new client. The password stays the
        // same, as the first round creates the account and later ones have to match it.
        proto_client c;
        connect(c);
        ASSERT_TRUE(c.open_account("alice", "Alice", "pw"));
        ASSERT_TRUE(c.send(login_packet(k.first)));
        std::string reason;
        ASSERT_TRUE(c.take_quit(&reason));
        EXPECT_EQ(reason, k.second);
    }
    // No control byte, quote or 0xFF from a name reached the log.
    std::string log = server.log();
    EXPECT_EQ(log.find('\x01'), std::string::npos);
    EXPECT_EQ(log.find('\xff'), std::string::npos);
}

TEST_F(login_test, login_steps_out_of_order_are_refused)
{
    start();
    {
        proto_client c;
        connect(c);
        ASSERT_TRUE(c.handshake("alice", "Alice", "pw"));
        // Names a character although the empty login packet, which carries out the account step,
        // was left out.
        ASSERT_TRUE(c.send(login_packet("Hero")));
        std::string reason;
        ASSERT_TRUE(c.take_quit(&reason));
        EXPECT_EQ(reason, "Missing password");
        EXPECT_TRUE(server.wait_for_log("EXPLOIT: Missing password of player Alice."));
    }
    proto_client c;
    connect(c);
    ASSERT_TRUE(c.open_account("alice", "Alice", "pw"));
    ASSERT_TRUE(c.send(play_packet()));
    std::string reason;
    ASSERT_TRUE(c.take_quit(&reason));
    EXPECT_EQ(reason, "not login");
}

TEST_F(login_test, clients_that_go_away_are_destroyed_with_their_reason)
{
    start();
    {
        // Leaving the block closes the socket. The reason logged depends on how far the client
        // got: here before verify, below after it.
        proto_client c;
        connect(c);
        ASSERT_TRUE(c.send(contact_packet("alice", "Alice", "box")));
        contact_reply_type r;
        ASSERT_TRUE(c.read_contact_reply(&r));
    }
    EXPECT_TRUE(server.wait_for_log("(\"TCP connection closed\")"));
    {
        proto_client c;
        connect(c);
        ASSERT_TRUE(c.handshake("bob", "Bob", "pw"));
    }
    EXPECT_TRUE(server.wait_for_log("Goodbye (Bob)=bob@testhost (\"disconnect in play\")"));
}

TEST_F(login_test, every_state_times_out)
{
    // Sixty turns of game time go by in every tick: two minutes pass in two
    // seconds.
    server.turn_step = 60;
    start();
    // One client for each stage: no packet sent, contact accepted, verify accepted. All of it has
    // to be done before the shortened time runs out.
    proto_client silent, contacted, logged_in;
    connect(silent);
    connect(contacted);
    connect(logged_in);
    ASSERT_TRUE(contacted.send(contact_packet("alice", "Alice", "box")));
    contact_reply_type r;
    ASSERT_TRUE(contacted.read_contact_reply(&r));
    ASSERT_TRUE(logged_in.handshake("bob", "Bob", "pw"));

    std::string reason, rest;
    ASSERT_TRUE(silent.take_until_closed(&rest));
    EXPECT_EQ(rest, "");
    EXPECT_TRUE(server.wait_for_log("Contact time-out for 127.0.0.1"));
    ASSERT_TRUE(contacted.take_quit(&reason));
    EXPECT_EQ(reason, "timeout 01");
    ASSERT_TRUE(logged_in.take_quit(&reason));
    EXPECT_EQ(reason, "timeout 04");
}

TEST_F(login_test, sockets_without_contact_are_capped)
{
    server.prepare = [] { max_pending_contacts = 2; };
    start();
    proto_client a, b, c;
    connect(a);
    connect(b);
    connect(c);
    std::string rest;
    // One of the three is closed at once; the first two wait for their
    // contact packet.
    ASSERT_TRUE(c.take_until_closed(&rest));
    EXPECT_TRUE(server.wait_for_log("Too many connections without a contact packet; closing one from 127.0.0.1"));
    // The first client is served after the third was turned away, so the cap closes the newcomer
    // and leaves those waiting.
    ASSERT_TRUE(a.send(contact_packet("alice", "Alice", "box")));
    contact_reply_type r;
    ASSERT_TRUE(a.read_contact_reply(&r));
    EXPECT_EQ(r.status, 0);
}

TEST_F(login_test, failing_accept_is_logged_and_the_server_goes_on)
{
    server.prepare = [] {
        // No descriptor left for a new client.
        int probe = dup(0);
        close(probe);
        struct rlimit rl;
        getrlimit(RLIMIT_NOFILE, &rl);
        rl.rlim_cur = (rlim_t)probe;
        setrlimit(RLIMIT_NOFILE, &rl);
    };
    start();
    // The descriptor of the start-up pipe, closed after the preparation, is
    // the last one free: the first client gets it.
    proto_client first;
    connect(first);
    ASSERT_TRUE(first.send(contact_packet("alice", "Alice", "box")));
    contact_reply_type r;
    ASSERT_TRUE(first.read_contact_reply(&r));
    EXPECT_EQ(r.status, 0);
    for (int i = 0; i < 2; i++) {
        proto_client c;
        // The connect succeeds even so, because the system completes it before the server accepts.
        // The client must then see its socket closed and not be left hanging.
        connect(c);
        std::string rest;
        ASSERT_TRUE(c.take_until_closed(&rest)) << server.log();
    }
    EXPECT_TRUE(server.wait_for_log("Couldn't accept game TCP connection: Too many open files"));
    EXPECT_GE(count("Couldn't accept game TCP connection"), 2);
    // Signal 0 is not delivered; the call just tells whether the process still exists.
    EXPECT_EQ(kill(server.pid, 0), 0);
}

}  // namespace
