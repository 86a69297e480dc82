// The real server program and its signals: the counted interrupts that end
// in an orderly shutdown, the ignored and logged ones, and the panic save of
// a fatal signal that leaves a world the next start loads.
#include "support/game_server_process.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

const char *const READY = "Finished house maintenance";

// Counts 1 to 3 are not logged; the gap lets each signal be handled apart.
void pause_between_signals()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

TEST(Signals, FiveInterruptsShutTheServerDownInOrder)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(s.wait_for_log(READY)) << s.log();
    pid_t pid = s.pid;

    // SIGHUP is ignored; SIGPIPE is only logged.
    kill(pid, SIGHUP);
    kill(pid, SIGPIPE);
    ASSERT_TRUE(s.wait_for_log("SIGPIPE received\n")) << s.log();
    for (int i = 0; i < 3; i++) {
        kill(pid, i == 1 ? SIGQUIT : SIGINT);
        pause_between_signals();
    }
    EXPECT_EQ(s.log().find("Warning: Next signal kills server!"), std::string::npos);
    kill(pid, SIGINT);
    ASSERT_TRUE(s.wait_for_log("Warning: Next signal kills server!\n")) << s.log();
    pause_between_signals();
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);
    EXPECT_EQ(s.log().find("Shutting down."), std::string::npos);

    kill(pid, SIGINT);
    EXPECT_EQ(s.wait_exit(60000), 255);
    std::string text = s.log();
    size_t warned = text.find("Warning: Next signal kills server!");
    size_t down = text.find("Shutting down.");
    ASSERT_NE(down, std::string::npos);
    EXPECT_LT(warned, down);
    EXPECT_NE(text.find("Quitting: Server state saved"), std::string::npos);

    // The saved world is the one the next start loads.
    size_t mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log().substr(mark);
    ASSERT_TRUE(s.wait_for_log(READY, mark)) << s.log().substr(mark);
    text = s.log().substr(mark);
    EXPECT_EQ(text.find("Server savefile does not exist"), std::string::npos);
    EXPECT_EQ(text.find("panic save"), std::string::npos);
}

TEST(Signals, TerminateShutsDownInOrder)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(s.wait_for_log(READY)) << s.log();
    kill(s.pid, SIGTERM);
    EXPECT_EQ(s.wait_exit(60000), 255);
    EXPECT_NE(s.log().find("Shutting down."), std::string::npos);
    struct stat st;
    EXPECT_EQ(stat(s.dir.file("lib/save/server").c_str(), &st), 0);
}

TEST(Signals, SegmentationFaultLeavesAPanicSavedWorldThatLoads)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(s.wait_for_log(READY)) << s.log();
    kill(s.pid, SIGSEGV);
    EXPECT_EQ(s.wait_exit(60000), 128 + SIGABRT);
    struct stat st;
    ASSERT_EQ(stat(s.dir.file("lib/save/server").c_str(), &st), 0);
    EXPECT_NE(stat(s.dir.file("lib/save/server.new").c_str(), &st), 0);

    size_t mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log().substr(mark);
    ASSERT_TRUE(s.wait_for_log(READY, mark)) << s.log().substr(mark);
    std::string text = s.log().substr(mark);
    EXPECT_NE(text.find("Last server shutdown was a panic save.\n"), std::string::npos);
    EXPECT_EQ(text.find("Server savefile does not exist"), std::string::npos);
}

} // namespace
