// The real server program on free loopback ports: a client reaches it through
// the game port and walks the login up to the character choice.
#include "support/fixtures.h"
#include "support/proto_client.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int free_port()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (struct sockaddr *)&sa, sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(fd, (struct sockaddr *)&sa, &len);
    close(fd);
    return ntohs(sa.sin_port);
}

struct real_server {
    temp_dir dir;
    pid_t pid = -1;
    int game_port = 0;

    bool start()
    {
        std::string lib = dir.file("lib");
        std::string copy = "cp -r '" + source_dir() + "/lib' '" + lib + "'";
        if (std::system(copy.c_str()) != 0)
            return false;
        game_port = free_port();
        write_file(dir.file("quorvex.cfg"),
                   "GAME_PORT = " + std::to_string(game_port) + "\nCONSOLE_PORT = " +
                       std::to_string(free_port()) + "\nGW_PORT = " + std::to_string(free_port()) +
                       "\nREPORT_TO_METASERVER = false\n");
        std::string binary = binary_dir() + "/quorvex.server";
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.path.c_str()) != 0)
                _exit(120);
            int o = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(o, 2);
            setenv("QUORVEX_PATH", lib.c_str(), 1);
            execl(binary.c_str(), binary.c_str(), (char *)nullptr);
            _exit(121);
        }
        // Ready when the game port takes a connection.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            proto_client probe;
            if (probe.connect_to(game_port))
                return true;
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    ~real_server()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(NetServerProcess, ClientLogsInToTheRealServer)
{
    real_server s;
    ASSERT_TRUE(s.start()) << read_file(s.dir.file("stdout.txt"));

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
