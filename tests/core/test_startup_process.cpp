// The real server program: its command line, its files and its refusals.
#include "data/config.h"
#include "support/game_server_process.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utility>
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

// The server in a run directory of its own with the library tree above and
// the arguments; the test configuration gives it free ports.
struct startup_server : game_server_process {
    explicit startup_server(std::vector<std::string> arguments = {})
    {
        copy_library = false;
        args = std::move(arguments);
        make_library(dir.file("lib"));
    }
    std::string lib() const { return dir.file("lib"); }
};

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
        startup_server s(args);
        ASSERT_TRUE(s.launch());
        EXPECT_EQ(s.wait_exit(), 0);
        std::string out = s.log();
        size_t first_line = out.find('\n');
        ASSERT_NE(first_line, std::string::npos);
        EXPECT_EQ(out.substr(first_line + 1), usage_lines);
        EXPECT_EQ(out.find("Please wait"), std::string::npos);
    }
}

TEST(StartupProcess, NamedConfigurationThatDoesNotExistStopsWithZero)
{
    startup_server s({"-mmissing.cfg"});
    ASSERT_TRUE(s.launch());
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_NE(s.log().find("Error : cannot open file 'missing.cfg'\n"), std::string::npos);
    EXPECT_EQ(read_file(s.dir.file("lib/data/quorvex.log")).find("Please wait"), std::string::npos);
}

TEST(StartupProcess, LogRequestLogAndPidFilesWithAndWithoutFinalSlash)
{
    for (const char *suffix : {"", "/"}) {
        SCOPED_TRACE(suffix);
        startup_server s;
        std::string lib = s.lib();
        // A log left by an earlier run is emptied at start.
        write_file(lib + "/data/quorvex.log", "old run\n");
        s.library_env = lib + suffix;
        s.write_config = false;
        if (!s.claim_default_ports())
            GTEST_SKIP() << "the server's default ports " << default_server_opts.game_port << ", "
                         << default_server_opts.console_port << " and "
                         << default_server_opts.gw_port << " are taken on this machine";
        ASSERT_TRUE(s.launch());
        ASSERT_TRUE(s.wait_for_file(lib + "/data/quorvex.log", "Finished house maintenance", 60000))
            << s.log();
        std::string log = read_file(lib + "/data/quorvex.log");
        EXPECT_EQ(log.find("old run"), std::string::npos);
        EXPECT_NE(log.find("Welcome to the test server"), std::string::npos);
        EXPECT_EQ(read_file(lib + "/data/quorvex.pid"), std::to_string(s.pid) + "\n");
        struct stat st;
        EXPECT_EQ(stat((lib + "/data/quorvex.rfe").c_str(), &st), 0);
        EXPECT_EQ(stat((lib + "/data/scores.raw").c_str(), &st), 0);
        // Without -m a missing default configuration only prints its line.
        EXPECT_NE(s.log().find("Error : cannot open file 'quorvex.cfg'\n"), std::string::npos);
        // Still running: the scheduler holds it.
        EXPECT_EQ(waitpid(s.pid, nullptr, WNOHANG), 0);
    }
}

TEST(StartupProcess, WithoutQuorvexPathTheLibraryIsDotLib)
{
    startup_server s;
    s.library_env = "";
    ASSERT_TRUE(s.launch());
    ASSERT_TRUE(s.wait_for_file(s.dir.file("lib/data/quorvex.log"), "Finished house maintenance",
                                60000))
        << s.log();
    EXPECT_EQ(read_file(s.dir.file("lib/data/quorvex.pid")), std::to_string(s.pid) + "\n");
}

// The scripts see the start-up call once and the once-a-second call of the
// game tick, so the scheduler is running turns.
TEST(StartupProcess, TheTickRunsAndCallsTheScripts)
{
    startup_server s;
    write_file(s.lib() + "/scpt/init.lua",
               "function server_startup(stamp)\n"
               "  local f = io.open('started.txt', 'w') f:write(stamp) f:close()\n"
               "end\n"
               "function second_handler()\n"
               "  local f = io.open('seconds.txt', 'a') f:write('s') f:close()\n"
               "end\n");
    ASSERT_TRUE(s.launch());
    ASSERT_TRUE(s.wait_for_file(s.dir.file("seconds.txt"), "ss", 60000)) << s.log();
    EXPECT_EQ(read_file(s.dir.file("started.txt")).size(), std::string("01 Jan 00:00:00").size());
}

TEST(StartupProcess, MissingNewsFileStops)
{
    startup_server s;
    std::remove(s.dir.file("lib/text/news.txt").c_str());
    ASSERT_TRUE(s.launch());
    EXPECT_EQ(s.wait_exit(), 255);
    EXPECT_EQ(read_file(s.dir.file("lib/data/quorvex.log")).find("Please wait"), std::string::npos);
}

// A saved world that this server cannot read is never replaced by a new one,
// not even with -r, and its files are left as they were.
TEST(StartupProcess, UnreadableSavedWorldStopsWithoutTouchingIt)
{
    for (const char *name : {"server", "server.new", "server.old"}) {
        for (bool reset : {false, true}) {
            SCOPED_TRACE(std::string(name) + (reset ? " -r" : ""));
            std::vector<std::string> args;
            if (reset)
                args.push_back("-r");
            startup_server s(args);
            write_file(s.dir.file("lib/save/") + name, "saved world");
            ASSERT_TRUE(s.launch());
            EXPECT_EQ(s.wait_exit(), 255);
            EXPECT_NE(s.log().find("Quitting: broken server savefile(s)"), std::string::npos);
            EXPECT_EQ(read_file(s.dir.file("lib/save/") + name), "saved world");
            EXPECT_EQ(read_file(s.dir.file("lib/data/quorvex.log")).find("Please wait"),
                      std::string::npos);
        }
    }
}

TEST(StartupProcess, SaveDirectoryOptionIsWhereTheWorldIsLookedFor)
{
    for (const char *letter : {"-d", "-D"}) {
        SCOPED_TRACE(letter);
        startup_server s;
        mkdir(s.dir.file("elsewhere").c_str(), 0755);
        write_file(s.dir.file("elsewhere/server"), "saved world");
        s.args = {std::string(letter) + s.dir.file("elsewhere")};
        ASSERT_TRUE(s.launch());
        EXPECT_EQ(s.wait_exit(), 255);
        EXPECT_NE(s.log().find("broken server savefile(s)"), std::string::npos);
    }
}

} // namespace
