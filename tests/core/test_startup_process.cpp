// The real server program: its command line, its files and its refusals.
#include "support/fixtures.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A library tree with what start-up insists on: the news and the shipped
// game data files.
void make_library(const std::string &lib)
{
    for (const char *d : {"", "/data", "/game", "/save", "/text", "/user", "/scpt"})
        mkdir((lib + d).c_str(), 0755);
    write_file(lib + "/text/news.txt", "Welcome to the test server\n");
    std::string copy = "cp '" + source_dir() + "/lib/game/'*.txt '" + lib + "/game/'";
    if (std::system(copy.c_str()) != 0)
        ADD_FAILURE() << "could not copy the game data";
}

struct server_process {
    pid_t pid = -1;
    std::string out, err;
};

// Starts the server in cwd with the arguments; lib is QUORVEX_PATH, or unset
// when empty. Output goes to files in cwd.
server_process start_server(const std::string &cwd, const std::string &lib,
                            const std::vector<std::string> &args)
{
    server_process s;
    s.out = cwd + "/stdout.txt";
    s.err = cwd + "/stderr.txt";
    std::string binary = binary_dir() + "/quorvex.server";
    s.pid = fork();
    if (s.pid == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(120);
        int o = open(s.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(s.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        if (lib.empty())
            unsetenv("QUORVEX_PATH");
        else
            setenv("QUORVEX_PATH", lib.c_str(), 1);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(binary.c_str()));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(121);
    }
    return s;
}

// The exit status, or -1 when the process did not end within the time.
int wait_exit(pid_t pid, int seconds = 60)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Waits for the line that says the world is ready and the tick about to run.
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

void stop(pid_t pid)
{
    kill(pid, SIGKILL);
    int status;
    waitpid(pid, &status, 0);
}

const char *const usage_lines =
    "Usage: quorvex.server [options]\n"
    "  -r\t Reset the server\n"
    "  -z       Don't catch signals\n"
    "  -c<path> Look for pref files in the directory <path>\n"
    "  -d<path> Look for save files in the directory <path>\n"
    "  -i<path> Look for info files in the directory <path>\n"
    "  -m<file> Specify configuration <file>\n";

TEST(StartupProcess, AnythingButAnOptionPrintsTheUsageAndExitsWithZero)
{
    const std::vector<std::vector<std::string>> cases = {
        {"world"}, {"-"}, {"-q"}, {"-r", "extra"}, {"-z", "-Y"}};
    for (const auto &args : cases) {
        SCOPED_TRACE(args.back());
        temp_dir t;
        make_library(t.file("lib"));
        server_process s = start_server(t.path, t.file("lib"), args);
        EXPECT_EQ(wait_exit(s.pid), 0);
        std::string out = read_file(s.out);
        size_t first_line = out.find('\n');
        ASSERT_NE(first_line, std::string::npos);
        EXPECT_EQ(out.substr(first_line + 1), usage_lines);
        EXPECT_EQ(out.find("Please wait"), std::string::npos);
    }
}

TEST(StartupProcess, NamedConfigurationThatDoesNotExistStopsWithZero)
{
    temp_dir t;
    make_library(t.file("lib"));
    server_process s = start_server(t.path, t.file("lib"), {"-mmissing.cfg"});
    EXPECT_EQ(wait_exit(s.pid), 0);
    EXPECT_NE(read_file(s.out).find("Error : cannot open file 'missing.cfg'\n"), std::string::npos);
    EXPECT_EQ(read_file(t.file("lib/data/quorvex.log")).find("Please wait"), std::string::npos);
}

TEST(StartupProcess, LogRequestLogAndPidFilesWithAndWithoutFinalSlash)
{
    for (const char *suffix : {"", "/"}) {
        SCOPED_TRACE(suffix);
        temp_dir t;
        std::string lib = t.file("lib");
        make_library(lib);
        // A log left by an earlier run is emptied at start.
        write_file(lib + "/data/quorvex.log", "old run\n");
        server_process s = start_server(t.path, lib + suffix, {});
        ASSERT_TRUE(wait_for_log(lib + "/data/quorvex.log", "Finished house maintenance", s.pid));
        std::string log = read_file(lib + "/data/quorvex.log");
        EXPECT_EQ(log.find("old run"), std::string::npos);
        EXPECT_NE(log.find("Welcome to the test server"), std::string::npos);
        EXPECT_EQ(read_file(lib + "/data/quorvex.pid"), std::to_string(s.pid) + "\n");
        struct stat st;
        EXPECT_EQ(stat((lib + "/data/quorvex.rfe").c_str(), &st), 0);
        EXPECT_EQ(stat((lib + "/data/scores.raw").c_str(), &st), 0);
        // Without -m a missing default configuration only prints its line.
        EXPECT_NE(read_file(s.out).find("Error : cannot open file 'quorvex.cfg'\n"),
                  std::string::npos);
        // Still running: the scheduler holds it.
        EXPECT_EQ(waitpid(s.pid, nullptr, WNOHANG), 0);
        stop(s.pid);
    }
}

TEST(StartupProcess, WithoutQuorvexPathTheLibraryIsDotLib)
{
    temp_dir t;
    make_library(t.file("lib"));
    server_process s = start_server(t.path, "", {});
    ASSERT_TRUE(wait_for_log(t.file("lib/data/quorvex.log"), "Finished house maintenance", s.pid));
    EXPECT_EQ(read_file(t.file("lib/data/quorvex.pid")), std::to_string(s.pid) + "\n");
    stop(s.pid);
}

// The scripts see the start-up call once and the once-a-second call of the
// game tick, so the scheduler is running turns.
TEST(StartupProcess, TheTickRunsAndCallsTheScripts)
{
    temp_dir t;
    std::string lib = t.file("lib");
    make_library(lib);
    write_file(lib + "/scpt/init.lua",
               "function server_startup(stamp)\n"
               "  local f = io.open('started.txt', 'w') f:write(stamp) f:close()\n"
               "end\n"
               "function second_handler()\n"
               "  local f = io.open('seconds.txt', 'a') f:write('s') f:close()\n"
               "end\n");
    server_process s = start_server(t.path, lib, {});
    ASSERT_TRUE(wait_for_log(t.file("seconds.txt"), "ss", s.pid));
    EXPECT_EQ(read_file(t.file("started.txt")).size(), std::string("01 Jan 00:00:00").size());
    stop(s.pid);
}

TEST(StartupProcess, MissingNewsFileStops)
{
    temp_dir t;
    make_library(t.file("lib"));
    std::remove(t.file("lib/text/news.txt").c_str());
    server_process s = start_server(t.path, t.file("lib"), {});
    EXPECT_EQ(wait_exit(s.pid), 255);
    EXPECT_EQ(read_file(t.file("lib/data/quorvex.log")).find("Please wait"), std::string::npos);
}

// A saved world that this server cannot read is never replaced by a new one,
// not even with -r, and its files are left as they were.
TEST(StartupProcess, UnreadableSavedWorldStopsWithoutTouchingIt)
{
    for (const char *name : {"server", "server.new", "server.old"}) {
        for (bool reset : {false, true}) {
            SCOPED_TRACE(std::string(name) + (reset ? " -r" : ""));
            temp_dir t;
            make_library(t.file("lib"));
            write_file(t.file("lib/save/") + name, "saved world");
            std::vector<std::string> args;
            if (reset)
                args.push_back("-r");
            server_process s = start_server(t.path, t.file("lib"), args);
            EXPECT_EQ(wait_exit(s.pid), 255);
            EXPECT_NE(read_file(s.err).find("Quitting: broken server savefile(s)"),
                      std::string::npos);
            EXPECT_EQ(read_file(t.file("lib/save/") + name), "saved world");
            EXPECT_EQ(read_file(t.file("lib/data/quorvex.log")).find("Please wait"),
                      std::string::npos);
        }
    }
}

TEST(StartupProcess, SaveDirectoryOptionIsWhereTheWorldIsLookedFor)
{
    for (const char *letter : {"-d", "-D"}) {
        SCOPED_TRACE(letter);
        temp_dir t;
        make_library(t.file("lib"));
        mkdir(t.file("elsewhere").c_str(), 0755);
        write_file(t.file("elsewhere/server"), "saved world");
        server_process s =
            start_server(t.path, t.file("lib"), {std::string(letter) + t.file("elsewhere")});
        EXPECT_EQ(wait_exit(s.pid), 255);
        EXPECT_NE(read_file(s.err).find("broken server savefile(s)"), std::string::npos);
    }
}

} // namespace
