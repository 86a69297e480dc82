/*
 * Checks the text helpers on small inputs: save names built from player names, in-place splitting
 * of delimited fields, and random lines drawn from numbered sections of files in a temporary
 * library directory. The last test sets the global library paths before it writes or reads a file.
 */
#include "core/rand.h"
#include "data/paths.h"
#include "data/text_files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

TEST(TextFiles, BaseNames)
{
    // Dots and spaces become underscores and '!' is dropped; a name with nothing left falls back
    // to PLAYER. Different names can collide: "Mr.X" and "Mr X" both give "Mr_X".
    const std::pair<const char *, const char *> cases[] = {
        {"A.B c_d!", "A_B_c_d"}, {"!!!", "PLAYER"}, {"Mr.X", "Mr_X"}, {"Mr X", "Mr_X"}, {"", "PLAYER"},
    };
    char out[32];
    for (auto &c : cases) {
        build_save_basename(c.first, out, sizeof out);
        EXPECT_STREQ(out, c.second) << c.first;
    }
}

TEST(TextFiles, SplitFields)
{
    char a[] = "a:b/c:d";
    char *f[4];
    // The limit of 3 leaves the last field unsplit, so "c:d" keeps its colon.
    ASSERT_EQ(split_fields(a, 3, f, ':', '/'), 3);
    EXPECT_STREQ(f[0], "a");
    EXPECT_STREQ(f[1], "b");
    EXPECT_STREQ(f[2], "c:d");
    char b[] = "x\\:y:'::z";
    // A backslash protects a delimiter; a quoted delimiter is kept and the
    // character after it is made a closing quote.
    ASSERT_EQ(split_fields(b, 4, f, ':', ':'), 2);
    EXPECT_STREQ(f[0], "x\\:y");
    // In "'::z" the first colon stays and the second is overwritten by the quote, so neither
    // splits.
    EXPECT_STREQ(f[1], "':'z");
    char c[] = "single";
    ASSERT_EQ(split_fields(c, 5, f, ':', '/'), 1);
    EXPECT_STREQ(f[0], "single");
}

TEST(TextFiles, RandomLines)
{
    temp_dir dir;
    char base[160];
    std::snprintf(base, 128, "%s/", dir.path.c_str());
    build_lib_paths(base);
    mkdir(lib_dir_text, 0755);
    write_file(std::string(lib_dir_text) + "/rumors.txt",
               "# comment\nN:1\n2\nfirst of one\nsecond of one\nN:*\n1\nanything\n");
    write_file(std::string(lib_dir_text) + "/short.txt", "N:3\n5\nonly one\n");
    write_file(std::string(lib_dir_text) + "/uncounted.txt", "N:1\nno count line\n");
    write_file(std::string(lib_dir_text) + "/empty.txt", "N:1\n0\n");
    rand_quick_guard g(12);
    std::set<std::string> seen;
    char out[1024];
    // If both lines are equally likely, 40 draws miss one with a chance of only 2 in 2^40.
    for (int i = 0; i < 40; i++) {
        ASSERT_EQ(get_random_line("rumors.txt", 1, out), 0);
        seen.insert(out);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"first of one", "second of one"}));
    // No section is numbered 7, so N:* answers.
    ASSERT_EQ(get_random_line("rumors.txt", 7, out), 0);
    EXPECT_STREQ(out, "anything");
    snprintf(out, sizeof out, "unchanged");
    EXPECT_EQ(get_random_line("missing.txt", 1, out), -1);
    EXPECT_EQ(get_random_line("short.txt", 9, out), -1);
    EXPECT_STREQ(out, "unchanged");
    // A section without its count line has nothing to give; one that counts
    // no lines gives an empty one, never the old contents of out.
    EXPECT_EQ(get_random_line("uncounted.txt", 1, out), -1);
    EXPECT_STREQ(out, "unchanged");
    EXPECT_EQ(get_random_line("empty.txt", 1, out), 0);
    EXPECT_STREQ(out, "");
}

} // namespace
