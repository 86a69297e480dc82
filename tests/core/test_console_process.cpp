// The administrator's console of the real server: the password, every
// command's reply and the shutdown.
#include "console_client.h"

#include "core/console.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

std::string request(const std::string &password, int command, const std::string &args = "")
{
    packet_builder b;
    b.text(password).u8(command).raw(args);
    return b.bytes;
}

struct console_session {
    int fd = -1;
    explicit console_session(int port) { fd = console_test_connect(port, 3000); }
    ~console_session()
    {
        if (fd >= 0)
            close(fd);
    }
    std::string ask(const std::string &bytes, size_t reply_size)
    {
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        return console_test_read(fd, reply_size);
    }
};

std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s += (char)b;
    return s;
}

std::string s32(int32_t v)
{
    packet_builder b;
    b.u32((uint32_t)v);
    return b.bytes;
}

TEST(ConsoleProcess, EveryCommandGetsItsReply)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    console_session c(s.console_port);
    ASSERT_GE(c.fd, 0);

    EXPECT_EQ(c.ask(request("sesame", 10), 5), bytes({10}) + s32(0));
    EXPECT_TRUE(s.wait_for_log("Valid console command from "));
    // The dotted address, though 127.0.0.1 has a name: no name lookup can
    // hold the game loop for a console request.
    EXPECT_TRUE(s.wait_for_log("Valid console command from 127.0.0.1.\n"));

    struct case_type {
        const char *what;
        int command;
        std::string args;
        std::string reply;
    } cases[] = {
        {"no artifact exists in a fresh world", 12, "", bytes({12}) + s32(0)},
        {"artifact 0 is refused", 14, s32(0) + s32(1), bytes({14, 0})},
        {"artifact 256 is past the table", 14, s32(256) + s32(1), bytes({14, 0})},
        {"artifact 1 is marked as existing", 14, s32(1) + s32(1), bytes({14, 1})},
        {"and as lost again", 14, s32(1) + s32(0), bytes({14, 1})},
        {"race 0 is refused", 15, s32(0) + "Nobody" + std::string(1, '\0'), bytes({15, 0})},
        {"race 1152 is past the table", 15, s32(1152) + std::string(1, '\0'), bytes({15, 0})},
        {"the server speaks", 17, std::string("Hello all") + '\0', bytes({17})},
        {"a name nobody has is not kicked", 18, std::string("Nobody") + '\0', bytes({18, 0})},
        {"the configuration is read again", 19, "", bytes({19})},
    };
    for (const auto &k : cases)
        EXPECT_EQ(c.ask(request("sesame", k.command, k.args), k.reply.size()), k.reply) << k.what;

    // An existing artifact is listed by the name of its kind.
    EXPECT_EQ(c.ask(request("sesame", 14, s32(1) + s32(1)), 2), bytes({14, 1}));
    ASSERT_EQ(c.ask(request("sesame", 12), 9), bytes({12}) + s32(1) + s32(1));
    std::string name;
    for (std::string b; name.size() < 200 && (b = console_test_read(c.fd, 1)) != std::string(1, '\0');) {
        ASSERT_EQ(b.size(), 1u) << name;
        name += b;
    }
    EXPECT_NE(name, "");
    EXPECT_NE(name, "Unknown Artifact");
    EXPECT_EQ(c.ask(request("sesame", 14, s32(1) + s32(0)), 2), bytes({14, 1}));

    // Command 11 and a command byte out of range answer nothing: the next
    // reply is the first to arrive.
    c.ask(request("sesame", 11, s32(7)), 0);
    c.ask(request("sesame", 42), 0);
    EXPECT_TRUE(s.wait_for_log("Bizarre input on server console; ignoring.\n"));
    EXPECT_EQ(c.ask(request("sesame", 19), 1), bytes({19}));

    // The dead-unique list: a count, then nothing to list in a fresh world
    // but the count's entries of killed uniques.
    std::string dead = c.ask(request("sesame", 13), 5);
    ASSERT_EQ(dead.size(), 5u);
    EXPECT_EQ(dead[0], 13);
}

TEST(ConsoleProcess, WrongPasswordsGetOneByteAndAreHeldOff)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    console_session c(s.console_port);
    ASSERT_GE(c.fd, 0);

    for (int i = 0; i < CONSOLE_FREE_TRIES; i++) {
        EXPECT_EQ(c.ask(request("open-up", 10), 1), bytes({100})) << i;
    }
    EXPECT_TRUE(s.wait_for_log("Illegal console command from "));
    EXPECT_EQ(s.log().find("sesame"), std::string::npos);
    // After the free tries even the right password waits its turn.
    EXPECT_EQ(c.ask(request("sesame", 10), 1), bytes({100}));
    EXPECT_TRUE(s.wait_for_log("refused: too many wrong passwords."));
    // Wrong passwords and a held-off address are logged by the dotted
    // address too, never looked up.
    EXPECT_TRUE(s.wait_for_log("Illegal console command from 127.0.0.1.\n"));
    EXPECT_TRUE(s.wait_for_log("Console request from 127.0.0.1 refused: too many wrong passwords.\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(c.ask(request("sesame", 10), 5), bytes({10}) + s32(0));
}

TEST(ConsoleProcess, AStrangerDoesNotThrowOutTheWorkingSession)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    console_session admin(s.console_port);
    ASSERT_EQ(admin.ask(request("sesame", 19), 1), bytes({19}));

    {
        console_session stranger(s.console_port);
        ASSERT_GE(stranger.fd, 0);
        EXPECT_EQ(stranger.ask(request("guess", 19), 1), bytes({100}));
        EXPECT_EQ(admin.ask(request("sesame", 19), 1), bytes({19}));
    }

    // A newcomer with the password takes the session over.
    console_session successor(s.console_port);
    EXPECT_EQ(successor.ask(request("sesame", 19), 1), bytes({19}));
    char b;
    EXPECT_EQ(recv(admin.fd, &b, 1, 0), 0) << "the old session is closed";
}

TEST(ConsoleProcess, ShutdownRepliesThenSavesAndStops)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    console_session c(s.console_port);
    EXPECT_EQ(c.ask(request("sesame", 16), 1), bytes({16}));
    EXPECT_NE(s.wait_exit(), -1);
    EXPECT_NE(s.log().find("Server state saved"), std::string::npos) << s.log();
}

}  // namespace
