/*
 * Checks how a configuration text becomes values in the global cfg and messages on standard
 * output. The fixture restores the defaults and points the reader at a file in a temporary
 * directory; its read() writes text there, loads it and returns the result with the captured
 * output. cfg, the configured path and the interval timer belong to the process, so values survive
 * from one read to the next unless they are reset. Start-up reads run in a child process, because
 * they can end the program.
 */
#include "core/sched.h"
#include "core/tick.h"
#include "data/config.h"
#include "support/fixtures.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// 10^26 - 1 taken modulo 2^64, then cut to 32 bits.
constexpr int32_t GAME_PORT_FROM_26_NINES = -469762049;

// Reads text as the configuration file and returns what was printed.
struct config_run {
    bool result;
    std::string out;
};

class Config : public ::testing::Test {
protected:
    temp_dir dir;
    // Built from dir, so dir has to stay declared above it: members are initialised in declaration
    // order.
    std::string path = dir.file("test.cfg");

    void SetUp() override
    {
        reset_server_opts();
        set_config_file_path(path.c_str());
    }
    void TearDown() override
    {
        // FPS lines start the interval timer; stop it so nothing else in
        // this process is interrupted.
        struct itimerval off = {};
        // A zeroed it_value disarms the timer.
        setitimer(ITIMER_REAL, &off, nullptr);
        reset_server_opts();
    }
    config_run read(const std::string &text)
    {
        write_file(path, text);
        testing::internal::CaptureStdout();
        // The result is stored first, because fetching the captured text also ends the capture.
        bool r = read_config_file();
        return {r, testing::internal::GetCapturedStdout()};
    }
};

// One row is the complete content of a file, a check on cfg to run after it was read, and the
// exact output expected.
struct line_case {
    const char *line;
    // A callable rather than a value, since the rows look at fields of different types and must
    // read cfg only after the line has been loaded.
    std::function<bool()> holds;
    const char *printed; // on standard output
};

TEST_F(Config, LinesAndTheirEffect)
{
    // An equals sign counts as a separator only when blanks stand around it: "FPS=30" is one word
    // without a value, so fps keeps 60. Numbers are cut to the width of their field: 300 - 256 =
    // 44 and 200 - 256 = -56 in eight bits, 70000 - 65536 = 4464 in sixteen, and 4294967297 -
    // 4294967296 = 1 in thirty-two. A switch turns on for "true" in any of the spellings below,
    // but not for 1, yes or on. Quoted text loses its quotes and still ends at the first space,
    // while a tab stays part of the value.
    const line_case cases[] = {
        {"FPS = 30\n", [] { return cfg.fps == 30; }, ""},
        {"FPS 30\n", [] { return cfg.fps == 30; }, ""},
        {"FPS  =  30\n", [] { return cfg.fps == 30; }, ""},
        {"FPS == = 30 trailing words\n", [] { return cfg.fps == 30; }, ""},
        {"FPS=30\n", [] { return cfg.fps == 60; }, ""},
        {"FPS =30\n", [] { return cfg.fps == 60; }, ""},
        {"FPS 30abc\n", [] { return cfg.fps == 30; }, ""},
        {"TOWN_X = -7\n", [] { return cfg.town_x == -7; }, ""},
        {"TOWN_X = +12\n", [] { return cfg.town_x == 12; }, ""},
        {"TOWN_X = abc\n", [] { return cfg.town_x == 0; }, ""},
        {"DOOR_BUMP_OPEN = 300\n", [] { return cfg.door_bump_open == 44; }, ""},
        {"DOOR_BUMP_OPEN = 200\n", [] { return cfg.door_bump_open == -56; }, ""},
        {"TOWN_X = 70000\n", [] { return cfg.town_x == 4464; }, ""},
        {"GAME_PORT = 4294967297\n", [] { return cfg.game_port == 1; }, ""},
        {"GAME_PORT = -2147483649\n", [] { return cfg.game_port == 2147483647; }, ""},
        {"GAME_PORT = 99999999999999999999999999\n", [] { return cfg.game_port == GAME_PORT_FROM_26_NINES; }, ""},
        {"NO_GHOST = True\n", [] { return cfg.no_ghost == 1; }, ""},
        {"NO_GHOST = TRUE\n", [] { return cfg.no_ghost == 1; }, ""},
        {"NO_GHOST = \"true\"\n", [] { return cfg.no_ghost == 1; }, ""},
        {"MAXIMIZE = 1\n", [] { return cfg.maximize == 0; }, ""},
        {"MAXIMIZE = yes\n", [] { return cfg.maximize == 0; }, ""},
        {"MAXIMIZE = on\n", [] { return cfg.maximize == 0; }, ""},
        {"SERVER_NOTES = \"two words\"\n", [] { return std::strcmp(cfg.server_notes, "two") == 0; }, ""},
        {"SERVER_NOTES = \"\"\n", [] { return std::strcmp(cfg.server_notes, "") == 0; }, ""},
        {"SERVER_NOTES = \"one\"\n", [] { return std::strcmp(cfg.server_notes, "one") == 0; }, ""},
        {"SERVER_NOTES = tab\tpart\n", [] { return std::strcmp(cfg.server_notes, "tab\tpart") == 0; }, ""},
        {"BIND_NAME = host.example\n", [] { return std::strcmp(cfg.bind_name, "host.example") == 0; }, ""},
        {"fps = 30\n", [] { return cfg.fps == 60; }, "Error : unrecognized quorvex.cfg option fps\n"},
        {"NO_SUCH_KEY = 1\n", [] { return true; }, "Error : unrecognized quorvex.cfg option NO_SUCH_KEY\n"},
        {"NO_SUCH_KEY\n", [] { return true; }, ""},
        {"FPS =\n", [] { return cfg.fps == 60; }, ""},
        {"# FPS = 30\n", [] { return cfg.fps == 60; }, ""},
        {" # FPS = 30\n", [] { return cfg.fps == 60; }, "Error : unrecognized quorvex.cfg option #\n"},
        {"   \n", [] { return true; }, ""},
        {"\n", [] { return true; }, ""},
        {"FPS = 30\r\n", [] { return cfg.fps == 30; }, ""},
        {"RESTING_RATE = 9", [] { return cfg.resting_rate == 9; }, ""},
        {"RESTING_RATE = 19", [] { return cfg.resting_rate == 19; }, ""},
    };
    for (const line_case &c : cases) {
        SCOPED_TRACE(c.line);
        // Without this a value from one row would carry into the next, and the rows expecting the
        // default 60 would see an earlier 30.
        reset_server_opts();
        config_run r = read(c.line);
        EXPECT_TRUE(r.result);
        EXPECT_EQ(r.out, c.printed);
        EXPECT_TRUE(c.holds());
    }
}

// Lines are applied in file order, for numbers and texts alike, so 40 replaces 10 and "second"
// replaces "first".
TEST_F(Config, AKeyGivenTwiceTakesTheLaterValue)
{
    read("ANTI_SCUM = 10\nANTI_SCUM = 40\nCONSOLE_PASSWORD = first\nCONSOLE_PASSWORD = second\n");
    EXPECT_EQ(cfg.anti_scum, 40);
    EXPECT_STREQ(cfg.console_password, "second");
}

TEST_F(Config, MissingFileChangesNothing)
{
    set_config_file_path(dir.file("missing.cfg").c_str());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(read_config_file());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error : cannot open file '" + dir.file("missing.cfg") + "'\n");
    EXPECT_STREQ(cfg.bind_name, "");
    // Compares the pointers inside the struct too, so a failed open must leave even the text
    // members pointing where the defaults point. bind_name is therefore not cleared until a file
    // has been opened.
    EXPECT_EQ(0, std::memcmp(&cfg, &default_server_opts, sizeof cfg));
}

TEST_F(Config, MissingFileAtStartUp)
{
    std::string missing = dir.file("missing.cfg");
    // Named with -m: the server stops quietly after the open message.
    child_result r = run_in_child([&] {
        read_config_at_startup(missing.c_str());
        std::printf("went on\n");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Error : cannot open file '" + missing + "'\n");

    // The default file missing: the message, then the defaults.
    temp_dir empty;
    r = run_in_child([&] {
        // Changing directory inside the child leaves the test process where it was. If it fails,
        // the early return leaves the output without the expected text and the comparison below
        // fails.
        if (chdir(empty.path.c_str()) != 0)
            return;
        // With null the reader looks for quorvex.cfg in the current directory, although SetUp had
        // set another path.
        read_config_at_startup(nullptr);
        std::printf("went on with FPS %d\n", cfg.fps);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Error : cannot open file 'quorvex.cfg'\nwent on with FPS 60\n");
}

TEST_F(Config, CommentsOnlyClearBindNameAndNothingElse)
{
    config_run r = read("# a comment\n\n#FPS = 5\n");
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(cfg.bind_name, nullptr);
    server_opts expected;
    // Copied with memcpy so that padding bytes match as well, which the memcmp below depends on.
    std::memcpy(&expected, &default_server_opts, sizeof expected);
    expected.bind_name = nullptr;
    EXPECT_EQ(0, std::memcmp(&cfg, &expected, sizeof cfg));
}

// A reload starts from the current cfg, not from the defaults. bind_name is the exception: each
// successful read clears it first, so it is null again once its line is gone.
TEST_F(Config, ReloadKeepsValuesOfDeletedLines)
{
    read("ANTI_SCUM = 12\nBIND_NAME = here\nWORLDSERVER = w.example\n");
    read("FPS = 20\n");
    EXPECT_EQ(cfg.anti_scum, 12);
    EXPECT_STREQ(cfg.wserver, "w.example");
    EXPECT_EQ(cfg.bind_name, nullptr);
    EXPECT_EQ(cfg.fps, 20);
}

TEST_F(Config, FpsReinstallsTheTickAndNeverDropsBelowOne)
{
    read("FPS = 30\n");
    EXPECT_EQ(timer_frequency, 30);
    EXPECT_EQ(timer_callback, &game_tick);

    // cfg is not reset between these rows, so the first one moves the rate from 30 to 1 and the
    // others must hold it there. 65536 also ends at 1, as its low sixteen bits are 0.
    for (const char *line : {"FPS = 0\n", "FPS = -5\n", "FPS = 65536\n"}) {
        SCOPED_TRACE(line);
        config_run r = read(line);
        EXPECT_EQ(cfg.fps, 1);
        EXPECT_EQ(timer_frequency, 1);
        EXPECT_NE(r.out.find("FPS"), std::string::npos);
    }
}

TEST_F(Config, LongLinesAreReadInPieces)
{
    // 255 characters fill the buffer; the rest of the line is a line of its own.
    std::string notes(255 - std::strlen("SERVER_NOTES = "), 'n');
    // The key and separator take 15 characters, so notes has 240 letters and the first piece ends
    // exactly before "FPS". The second piece is then parsed as an ordinary setting.
    config_run r = read("SERVER_NOTES = " + notes + "FPS = 25\n");
    EXPECT_STREQ(cfg.server_notes, notes.c_str());
    EXPECT_EQ(cfg.fps, 25);
    EXPECT_EQ(r.out, "");
}

TEST_F(Config, ShippedFileHoldsEveryKeyWithItsDefault)
{
    set_config_file_path((source_dir() + "/quorvex.cfg").c_str());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(read_config_file());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    server_opts expected, got;
    std::memcpy(&expected, &default_server_opts, sizeof expected);
    // Works on a copy, because the loop below overwrites pointers that cfg still needs.
    std::memcpy(&got, &cfg, sizeof got);
    expected.bind_name = nullptr;
    // Texts compare by content, the rest byte for byte.
    const char *server_opts::*texts[] = {&server_opts::meta_address, &server_opts::console_password,
                                         &server_opts::admin_wizard, &server_opts::dungeon_master,
                                         &server_opts::wserver, &server_opts::pass,
                                         &server_opts::server_notes, &server_opts::gift_character_name,
                                         &server_opts::dm_finder_accounts, &server_opts::pet_accounts,
                                         &server_opts::jail_owner_name};
    for (auto t : texts) {
        EXPECT_STREQ(got.*t, expected.*t);
        // Once the contents have matched, both structs get the same pointer, so the byte
        // comparison no longer depends on where the text is stored.
        got.*t = expected.*t;
    }
    EXPECT_EQ(got.bind_name, nullptr);
    EXPECT_EQ(0, std::memcmp(&got, &expected, sizeof got));

    // Every key appears, BIND_NAME as a commented example.
    std::string text = read_file(source_dir() + "/quorvex.cfg");
    EXPECT_NE(text.find("#BIND_NAME = "), std::string::npos);
}

} // namespace
