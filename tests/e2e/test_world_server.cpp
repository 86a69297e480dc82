// The world-server link against the real server: a fake world server on a
// loopback address of its own is answered, hears who enters and what is said
// in public, brings news to the players and, with a shutdown record, ends the
// server with every character saved.
#include "core/net_server.h"
#include "core/world_link.h"
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listener on port 18360 of a loopback address drawn at random, so that
// parallel runs and other programs on the machine do not meet it.
struct fake_world_server {
    int listener = -1, peer = -1;
    std::string address;

    bool open()
    {
        std::random_device rd;
        std::mt19937 draw(rd());
        for (int attempt = 0; attempt < 20 && listener == -1; attempt++) {
            address = "127." + std::to_string(1 + draw() % 250) + "." +
                      std::to_string(draw() % 250) + "." + std::to_string(2 + draw() % 250);
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return false;
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(WORLD_SERVER_PORT);
            inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
            if (bind(fd, (sockaddr *)&sa, sizeof sa) == 0 && listen(fd, 1) == 0)
                listener = fd;
            else
                close(fd);
        }
        return listener != -1;
    }
    bool accept_peer(int timeout_ms = 20000)
    {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) != 1)
            return false;
        peer = accept(listener, nullptr, nullptr);
        return peer != -1;
    }
    bool send_record(const std::string &r) const
    {
        return write(peer, r.data(), r.size()) == (ssize_t)r.size();
    }
    // The next whole record, empty at the time-out or when the peer left.
    std::string next_record(int timeout_ms = 20000)
    {
        while (pending.size() < (size_t)WORLD_RECORD_SIZE) {
            pollfd p{peer, POLLIN, 0};
            if (poll(&p, 1, timeout_ms) != 1)
                return {};
            char buf[4096];
            ssize_t n = read(peer, buf, sizeof buf);
            if (n <= 0)
                return {};
            pending.append(buf, (size_t)n);
        }
        std::string r = pending.substr(0, WORLD_RECORD_SIZE);
        pending.erase(0, WORLD_RECORD_SIZE);
        return r;
    }
    // The next record of the type, skipping others.
    std::string next_of_type(uint16_t type)
    {
        for (int i = 0; i < 50; i++) {
            std::string r = next_record();
            if (r.empty())
                return r;
            uint16_t t;
            std::memcpy(&t, r.data(), 2);
            if (t == type)
                return r;
        }
        return {};
    }
    ~fake_world_server()
    {
        if (peer != -1)
            close(peer);
        if (listener != -1)
            close(listener);
    }

  private:
    std::string pending;
};

std::string world_record(uint16_t type, int text_at = -1, const std::string &text = "")
{
    std::string r(WORLD_RECORD_SIZE, '\0');
    std::memcpy(&r[0], &type, 2);
    if (text_at >= 0)
        r.replace(text_at, text.size(), text);
    return r;
}

std::string field_text(const std::string &r, size_t at)
{
    return std::string(r.c_str() + at);
}

TEST(WorldServerLink, AnsweredHeardShutsTheServerDownWithTheSave)
{
    fake_world_server world;
    ASSERT_TRUE(world.open()) << "no loopback address would take port " << WORLD_SERVER_PORT;
    game_server_process s;
    s.extra_config = "WORLDSERVER = \"" + world.address + "\"\nWORLDPASS = \"tin-whistle\"\n";
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(world.accept_peer()) << s.log();

    // Until the challenge is answered the server believes nothing else.
    ASSERT_TRUE(world.send_record(world_record(WORLD_SHUTDOWN)));
    ASSERT_TRUE(world.send_record(world_record(WORLD_CHALLENGE, 4, "pebble-42")));
    std::string echo = world.next_of_type(WORLD_CHALLENGE);
    EXPECT_NE(s.log().find("World server record 10 before the challenge was answered: dropped"),
              std::string::npos);
    ASSERT_FALSE(echo.empty()) << s.log();
    uint32_t answer;
    std::memcpy(&answer, &echo[28], 4);
    EXPECT_EQ(answer, world_challenge_answer("tin-whistle", "pebble-42"));
    EXPECT_EQ(field_text(echo, 4), "pebble-42");

    // Entering is announced; a public line is relayed.
    ASSERT_TRUE(prepare_account(s.dir.path, "Wanda", 0));
    proto_client c;
    uint8_t choice;
    ASSERT_TRUE(enter_game_as(c, s.game_port, "wanda", "Wanda", "Wanda", &choice)) << s.log();
    std::string entered = world.next_of_type(WORLD_ENTERED);
    ASSERT_FALSE(entered.empty()) << s.log();
    EXPECT_EQ(field_text(entered, 10), "Wanda");

    packet_builder line;
    line.u8(46).text("hello over there");
    ASSERT_TRUE(c.send(line.bytes));
    std::string relayed = world.next_of_type(WORLD_CHAT);
    ASSERT_FALSE(relayed.empty()) << s.log();
    EXPECT_NE(field_text(relayed, 8).find("hello over there"), std::string::npos);

    // News from the world server reaches the player.
    ASSERT_TRUE(world.send_record(world_record(WORLD_MESSAGE, 4, "news from afar")));
    std::string seen;
    EXPECT_TRUE(read_until(
        c, &seen, [](const std::string &all) { return all.find("news from afar") != std::string::npos; },
        15000))
        << s.log();

    // A shutdown record ends the server in order, and the character was saved.
    ASSERT_TRUE(world.send_record(world_record(WORLD_SHUTDOWN)));
    // An orderly stop exits with status -1 after its quitting line.
    ASSERT_EQ(s.wait_exit(), 255) << s.log();
    EXPECT_NE(s.log().find("The world server asks for a shutdown"), std::string::npos);
    EXPECT_NE(s.log().find("Quitting: Server state saved"), std::string::npos);

    game_server_process &again = s;
    again.extra_config.clear();
    ASSERT_TRUE(again.start()) << again.log();
    proto_client back;
    ASSERT_TRUE(enter_game_as(back, again.game_port, "wanda", "Wanda", "Wanda", &choice))
        << again.log();
    EXPECT_EQ(choice, 0) << "the character should be known after the shutdown";
}

} // namespace
