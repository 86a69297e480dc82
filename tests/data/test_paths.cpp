/*
 * Derives the library paths from an environment variable and runs the startup check on the news
 * and score files. The path tests set the variable, build the paths and read the global lib_dir
 * pointers, so each build replaces what the one before it left. The startup tests point the
 * variable at a temporary directory and run the check in a child process, because a failed check
 * ends the process. They judge it by exit status, error output, log and files left on disk.
 */
#include "core/log.h"
#include "core/memory.h"
#include "data/paths.h"
#include "support/fixtures.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(Paths, LibraryDirectoryFromTheEnvironment)
{
    struct path_case {
        const char *env; // null: unset
        const char *lib, *save, *user;
    };
    const path_case cases[] = {
        {"/srv/game", "/srv/game/", "/srv/game/save", "/srv/game/user"},
        {"/srv/game/", "/srv/game/", "/srv/game/save", "/srv/game/user"},
        {nullptr, "./lib/", "./lib/save", "./lib/user"},
    };
    // The unset case has to stay last: the four checks after the loop read the paths that its
    // "./lib/" build left behind.
    for (const path_case &c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        if (c.env)
            setenv("QUORVEX_PATH", c.env, 1);
        else
            unsetenv("QUORVEX_PATH");
        build_lib_paths_from_environment();
        EXPECT_STREQ(lib_dir, c.lib);
        EXPECT_STREQ(lib_dir_save, c.save);
        EXPECT_STREQ(lib_dir_user, c.user);
    }
    EXPECT_STREQ(lib_dir_scpt, "./lib/scpt");
    EXPECT_STREQ(lib_dir_data, "./lib/data");
    EXPECT_STREQ(lib_dir_game, "./lib/game");
    EXPECT_STREQ(lib_dir_text, "./lib/text");
}

TEST(Paths, BaseBufferLimit)
{
    char base[LIB_BASE_SIZE];
    // The limit is on the base with its closing slash. Here 122 letters get one added and reach
    // 123; fits_slash brings its own and gets no second one. With 123 letters the result would be
    // 124, and it is refused with or without a slash of its own.
    std::string fits(LIB_BASE_MAX_LEN - 1, 'a');      // plus '/' is 123
    std::string fits_slash(LIB_BASE_MAX_LEN - 1, 'a');
    fits_slash += '/';
    std::string too_long(LIB_BASE_MAX_LEN, 'a');      // plus '/' is 124

    EXPECT_TRUE(make_lib_base(base, fits.c_str()));
    EXPECT_EQ(std::string(base), fits + "/");
    build_lib_paths(base);
    EXPECT_EQ(std::string(lib_dir_user), fits + "/user");

    EXPECT_TRUE(make_lib_base(base, fits_slash.c_str()));
    EXPECT_EQ(std::string(base), fits_slash);
    EXPECT_FALSE(make_lib_base(base, too_long.c_str()));
    EXPECT_FALSE(make_lib_base(base, (too_long + "/").c_str()));
}

TEST(Paths, OverlongEnvironmentPathIsRefused)
{
    std::string dir(300, 'x');
    // The refusal ends the process with status 255, so it has to happen in a child.
    child_result r = run_in_child([&] {
        program_name = "quorvex.server";
        setenv("QUORVEX_PATH", dir.c_str(), 1);
        build_lib_paths_from_environment();
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("is too long (at most 123 characters)"), std::string::npos) << r.err;
}

TEST(Paths, OptionsReplaceOnePathUnchanged)
{
    setenv("QUORVEX_PATH", "/srv/game", 1);
    build_lib_paths_from_environment();
    // An option comes after the build, which sets all paths. The given path is used as it stands,
    // with no base put before it.
    replace_lib_path(&lib_dir_save, "/var/saves");
    EXPECT_STREQ(lib_dir_save, "/var/saves");
    EXPECT_STREQ(lib_dir_data, "/srv/game/data");
}

class StartupChecks : public ::testing::Test {
protected:
    temp_dir dir;
    void SetUp() override
    {
        mkdir(dir.file("text").c_str(), 0755);
        mkdir(dir.file("data").c_str(), 0755);
        setenv("QUORVEX_PATH", dir.path.c_str(), 1);
        build_lib_paths_from_environment();
    }
    child_result check()
    {
        return run_in_child([&] {
            program_name = "srv";
            // Fixes the mode of the created score file at 0644, whatever mask the test run was
            // started with.
            umask(022);
            // The child may inherit a log that an earlier test of the same
            // program opened; the check's lines go to its own.
            log_close_all();
            log_open_at(dir.file("test.log").c_str());
            check_news_and_scores();
            // Reached only if the check returned, so this line in the log tells success from a
            // fatal end.
            server_log("went on\n");
        });
    }
};

TEST_F(StartupChecks, NewsIsLoggedAndScoresCreated)
{
    // The percent signs show that news text is copied to the log as plain text. Used as a format
    // it would read arguments that do not exist.
    write_file(dir.file("text/news.txt"), "Welcome\n100% fun %s %n\n");
    child_result r = check();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir.file("test.log")), "Welcome\n100% fun %s %n\nwent on\n");

    struct stat st;
    ASSERT_EQ(stat(dir.file("data/scores.raw").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(st.st_size, 0);
}

TEST_F(StartupChecks, ExistingScoresAreLeftAlone)
{
    write_file(dir.file("text/news.txt"), "");
    // Opening the score file in a way that truncates it would lose these four bytes.
    write_file(dir.file("data/scores.raw"), "keep");
    EXPECT_EQ(check().status, 0);
    EXPECT_EQ(read_file(dir.file("data/scores.raw")), "keep");
}

TEST_F(StartupChecks, FatalEnds)
{
    const char *hints = "srv: The 'lib' directory is probably missing or broken.\n"
                        "srv: Perhaps the archive was not extracted correctly.\n"
                        "srv: See the 'README' file for more information.\n"
                        "srv: Quitting: Fatal Error.\n";
    // No news file.
    child_result r = check();
    // The news file is looked at first, so this failure is reported although the data directory is
    // in order.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "srv: Cannot access the '" + dir.path + "/text/news.txt' file!\n" + hints);

    // News, but no data directory to create the score file in.
    write_file(dir.file("text/news.txt"), "hi\n");
    // The news file must exist by now, or the check would stop there and not reach the scores.
    rmdir(dir.file("data").c_str());
    r = check();
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "srv: Cannot create the '" + dir.path + "/data/scores.raw' file!\n" + hints);
}

} // namespace
