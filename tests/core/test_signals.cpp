// The real server program and its signals: the counted interrupts that end
// in an orderly shutdown, the ignored and logged ones, and the panic save of
// a fatal signal that leaves a world the next start loads.
#include "support/fixtures.h"

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

void make_library(const std::string &lib)
{
    for (const char *d : {"", "/data", "/game", "/save", "/text", "/user", "/scpt"})
        mkdir((lib + d).c_str(), 0755);
    write_file(lib + "/text/news.txt", "Welcome to the test server\n");
    std::string copy = "cp '" + source_dir() + "/lib/game/'*.txt '" + lib + "/game/'";
    if (std::system(copy.c_str()) != 0)
        ADD_FAILURE() << "could not copy the game data";
}

// Starts the server in dir with QUORVEX_PATH dir/lib; output to dir's files.
pid_t start_server(const temp_dir &t)
{
    std::string binary = binary_dir() + "/quorvex.server";
    std::string lib = t.file("lib");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(t.path.c_str()) != 0)
            _exit(120);
        int o = open(t.file("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int e = open(t.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(o, 1);
        dup2(e, 2);
        setenv("QUORVEX_PATH", lib.c_str(), 1);
        execl(binary.c_str(), binary.c_str(), (char *)nullptr);
        _exit(121);
    }
    return pid;
}

// The wait status, or -1 when the process did not end in time.
int wait_status(pid_t pid, int seconds = 60)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

bool wait_for_log(const std::string &log, const std::string &line, pid_t pid, int seconds = 60)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (read_file(log).find(line) != std::string::npos)
            return true;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

const char *const READY = "Finished house maintenance";

// Counts 1 to 3 are not logged; the gap lets each signal be handled apart.
void pause_between_signals()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

TEST(Signals, FiveInterruptsShutTheServerDownInOrder)
{
    temp_dir t;
    make_library(t.file("lib"));
    const std::string log = t.file("lib/data/quorvex.log");
    pid_t pid = start_server(t);
    ASSERT_TRUE(wait_for_log(log, READY, pid));

    // SIGHUP is ignored; SIGPIPE is only logged.
    kill(pid, SIGHUP);
    kill(pid, SIGPIPE);
    ASSERT_TRUE(wait_for_log(log, "SIGPIPE received\n", pid));
    for (int i = 0; i < 3; i++) {
        kill(pid, i == 1 ? SIGQUIT : SIGINT);
        pause_between_signals();
    }
    EXPECT_EQ(read_file(log).find("Warning: Next signal kills server!"), std::string::npos);
    kill(pid, SIGINT);
    ASSERT_TRUE(wait_for_log(log, "Warning: Next signal kills server!\n", pid));
    pause_between_signals();
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);
    EXPECT_EQ(read_file(log).find("Shutting down."), std::string::npos);

    kill(pid, SIGINT);
    int status = wait_status(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    std::string text = read_file(log);
    size_t warned = text.find("Warning: Next signal kills server!");
    size_t down = text.find("Shutting down.");
    ASSERT_NE(down, std::string::npos);
    EXPECT_LT(warned, down);
    EXPECT_NE(read_file(t.file("stderr.txt")).find("Quitting: Server state saved"),
              std::string::npos);

    // The saved world is the one the next start loads.
    std::remove(log.c_str());
    pid = start_server(t);
    ASSERT_TRUE(wait_for_log(log, READY, pid));
    text = read_file(log);
    EXPECT_EQ(text.find("Server savefile does not exist"), std::string::npos);
    EXPECT_EQ(text.find("panic save"), std::string::npos);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST(Signals, TerminateShutsDownInOrder)
{
    temp_dir t;
    make_library(t.file("lib"));
    const std::string log = t.file("lib/data/quorvex.log");
    pid_t pid = start_server(t);
    ASSERT_TRUE(wait_for_log(log, READY, pid));
    kill(pid, SIGTERM);
    int status = wait_status(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_NE(read_file(log).find("Shutting down."), std::string::npos);
    struct stat st;
    EXPECT_EQ(stat(t.file("lib/save/server").c_str(), &st), 0);
}

TEST(Signals, SegmentationFaultLeavesAPanicSavedWorldThatLoads)
{
    temp_dir t;
    make_library(t.file("lib"));
    const std::string log = t.file("lib/data/quorvex.log");
    pid_t pid = start_server(t);
    ASSERT_TRUE(wait_for_log(log, READY, pid));
    kill(pid, SIGSEGV);
    int status = wait_status(pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    struct stat st;
    ASSERT_EQ(stat(t.file("lib/save/server").c_str(), &st), 0);
    EXPECT_NE(stat(t.file("lib/save/server.new").c_str(), &st), 0);

    std::remove(log.c_str());
    pid = start_server(t);
    ASSERT_TRUE(wait_for_log(log, READY, pid));
    std::string text = read_file(log);
    EXPECT_NE(text.find("Last server shutdown was a panic save.\n"), std::string::npos);
    EXPECT_EQ(text.find("Server savefile does not exist"), std::string::npos);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace
