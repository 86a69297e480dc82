/*
 * Checks the file and text helpers, then the table of interned strings. Line reading is tested
 * twice: on fixed cases through read_lines(), and on 3,000 seeded lines against plain_text_line(),
 * a plain model that has to give the same result code and text. Tests that need files make them in
 * a temporary directory of their own. The directory for temporary files and the string table
 * outlast a test, so the tests that use them set them to a known state first.
 */
#include "core/files.h"
#include "core/intern.h"
#include "support/fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> read_lines(const std::string &text, bool braces)
{
    temp_dir dir;
    write_file(dir.file("t.txt"), text);
    FILE *f = open_stream(dir.file("t.txt").c_str(), "r");
    std::vector<std::string> lines;
    char buf[1024];
    // The first non-zero answer ends the loop, be it the end of the file, a line with no newline
    // or one too long; whatever follows is not read.
    while (read_text_line(f, buf, sizeof buf, braces) == 0)
        lines.push_back(buf);
    close_stream(f);
    return lines;
}

TEST(Files, ReadTextLine)
{
    // Tabs fill up to the next multiple of 8: "ab" gets 6 blanks, then d.
    EXPECT_EQ(read_lines("ab\td\n", false), std::vector<std::string>{"ab      d"});
    EXPECT_EQ(read_lines("one\ntwo\nthree", false), (std::vector<std::string>{"one", "two"}));
    // The literal is split because b is a hex digit and would join the \x7f.
    EXPECT_EQ(read_lines("a\x01\x7f" "b\xff\n", false), std::vector<std::string>{"ab\xff"});
    EXPECT_EQ(read_lines("{r red\n", true), std::vector<std::string>{"\xffr red"});
    // Of two braces the first stays as it is and the second, with r behind it, turns into 0xFF.
    EXPECT_EQ(read_lines("{{r\n", true), std::vector<std::string>{"{\xffr"});
    EXPECT_EQ(read_lines("{r\n", false), std::vector<std::string>{"{r"});
    // No newline within the 1,023 bytes of one read: the long line fails and "next" is not
    // reached.
    EXPECT_EQ(read_lines(std::string(1100, 'x') + "\nnext\n", false).size(), 0u);
}

TEST(Files, SmallBufferStopsReading)
{
    temp_dir dir;
    write_file(dir.file("t.txt"), "abcdefgh\n");
    FILE *f = open_stream(dir.file("t.txt").c_str(), "r");
    char buf[4];
    EXPECT_EQ(read_text_line(f, buf, sizeof buf, false), 1);
    EXPECT_STREQ(buf, "");
    close_stream(f);
}

// The rule of read_text_line a byte at a time, on the first 1,023 bytes of
// the line (what one read takes): 0 with the line, or 1 with "".
int plain_text_line(const std::string &text, size_t size, bool braces, std::string *out)
{
    std::string line = text.substr(0, std::min<size_t>(text.size(), 1023));
    line = line.substr(0, line.find('\n') == std::string::npos ? line.size() : line.find('\n') + 1);
    // A C string ends at the NUL, so a newline behind it is lost and the line fails.
    line = line.substr(0, line.find('\0'));
    std::string kept;
    for (size_t i = 0; i < line.size(); i++) {
        unsigned char c = (unsigned char)line[i];
        if (c == '\n') {
            *out = kept;
            return 0;
        }
        if (c == '\t') {
            // A tab needs 8 free places even if it would fill fewer: size 10 with 2 kept leaves 7,
            // which fails although 6 blanks would do.
            if (size - 1 - kept.size() < 8)
                break;
            do
                kept += ' ';
            while (kept.size() % 8);
            continue;
        }
        if (!((c >= 0x20 && c < 0x7F) || c == 0xFF))
            continue;
        if (braces && c == '{' && (i + 1 >= line.size() || line[i + 1] != '{'))
            c = 0xFF;
        kept += (char)c;
        // The buffer must have a place to spare when the newline comes: "abc" and its NUL would
        // fit in 4 bytes, yet 3 kept reach size - 1 and fail.
        if (kept.size() >= size - 1)
            break;
    }
    *out = "";
    return 1;
}

// On seeded lines of every kind of byte (tabs, braces, 0xFF, control bytes,
// long and short, with and without their newline) and buffers of every size
// around the lines' lengths, read_text_line keeps what the byte rule keeps.
TEST(Files, ReadTextLineAnswersAsTheByteRule)
{
    std::srand(2027);
    const char pick[] = {'a', 'Z', ' ', '~', '{', '{', '\t', '\xff', '\x01', '\x7f', '\x80', '\r', '\0'};
    for (int k = 0; k < 3000; k++) {
        std::string text;
        size_t length = (size_t)(k % 7 == 0 ? std::rand() % 1100 : std::rand() % 40);
        for (size_t i = 0; i < length; i++)
            text += std::rand() % 3 ? (char)(0x20 + std::rand() % 95) : pick[std::rand() % sizeof pick];
        if (k % 5)
            text += '\n';
        size_t size = 1 + (size_t)std::rand() % (length + 12);
        bool braces = k % 2;
        std::string want;
        int want_r = plain_text_line(text, size, braces, &want);
        // fmemopen may refuse a size of 0.
        if (text.empty())
            continue;
        FILE *f = fmemopen(text.data(), text.size(), "r");
        ASSERT_NE(f, nullptr);
        // Filled with 'q' so that a buffer left untouched cannot pass for the empty answer.
        std::vector<char> buf(size, 'q');
        int r = read_text_line(f, buf.data(), size, braces);
        std::fclose(f);
        ASSERT_EQ(r, want_r) << "line " << k;
        ASSERT_EQ(std::string(buf.data()), want) << "line " << k;
    }
}

TEST(Files, ParsePath)
{
    char out[MAX_PATH_LEN];
    EXPECT_EQ(parse_path(out, "plain/path"), 0);
    EXPECT_STREQ(out, "plain/path");
    EXPECT_EQ(parse_path(out, nullptr), -1);
    EXPECT_STREQ(out, "");
    // Asks for the account running the test, so the expected home directory holds on any machine.
    struct passwd *pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    std::string home = pw->pw_dir;
    std::string me = std::string("~") + pw->pw_name + "/x";
    EXPECT_EQ(parse_path(out, me.c_str()), 0);
    EXPECT_EQ(std::string(out), home + "/x");
    EXPECT_EQ(parse_path(out, "~no-such-user-quorvex/x"), 1);
    EXPECT_EQ(parse_path(out, ("~" + std::string(128, 'u')).c_str()), 1);
}

TEST(Files, PlainFileNames)
{
    for (const char *ok : {"init.lua", "a-b_c.9", "Hero"})
        EXPECT_TRUE(is_plain_file_name(ok)) << ok;
    for (const char *bad : {"", "..", "../x", "a/b", "/etc/passwd", "~root", "a b", "x..y", "a\\b"})
        EXPECT_FALSE(is_plain_file_name(bad)) << bad;
}

TEST(Files, Escapes)
{
    char out[64];
    // Both \x41 and \101 give A, ^A gives the byte 1, and the unknown \q leaves nothing.
    text_to_bytes(out, "a\\eb\\n\\s\\t\\\\\\^\\x41\\101^A\\q");
    EXPECT_EQ(std::string(out), std::string("a\x1b" "b\n \t\\^AA\x01"));
    // The first octal digit counts 64 even when no others follow, so \1 is 1 * 64.
    text_to_bytes(out, "\\1z");
    EXPECT_EQ((unsigned char)out[0], 64);
    bytes_to_text(out, "\x1b \b\t\n\r^\\\x01\xe9z");
    EXPECT_STREQ(out, "\\e\\s\\b\\t\\n\\r\\^\\\\^A\\xE9z");
}

TEST(Files, CompareAndBits)
{
    EXPECT_EQ(compare_nocase("Hello", "hELLO"), 0);
    EXPECT_EQ(compare_nocase("a", "b"), -1);
    EXPECT_EQ(compare_nocase("b", "A"), 1);
    EXPECT_EQ(count_bits(0xF0F0u), 8);
    char name[17];
    user_name_of(name, 987654);
    EXPECT_STREQ(name, "PLAYER");
}

TEST(Files, DescriptorWrappers)
{
    temp_dir dir;
    std::string p = dir.file("f");
    int fd = create_file_exclusive(p.c_str(), 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(create_file_exclusive(p.c_str(), 0644), -1);
    EXPECT_EQ(write_exact(fd, "abcd", 4), 0);
    EXPECT_EQ(lock_file_descriptor(fd, 1), 0);
    EXPECT_EQ(lock_file_descriptor(fd, 3), 0);
    close_file_descriptor(fd);
    fd = open_file_descriptor(p.c_str(), O_RDONLY);
    char buf[8];
    EXPECT_EQ(seek_file_descriptor(fd, 1), 0);
    EXPECT_EQ(read_exact(fd, buf, 3), 0);
    EXPECT_EQ(std::string(buf, 3), "bcd");
    // All 4 bytes are read, so this is the end of the file: 1, where a bad descriptor gives -1.
    EXPECT_EQ(read_exact(fd, buf, 1), 1);
    close_file_descriptor(fd);
    for (int r : {read_exact(-1, buf, 1), write_exact(-1, buf, 1), close_file_descriptor(-1),
                  lock_file_descriptor(-1, 1), seek_file_descriptor(-1, 0)})
        EXPECT_EQ(r, -1);
    EXPECT_EQ(rename_file(p.c_str(), dir.file("g").c_str()), 0);
    EXPECT_EQ(read_file(dir.file("g")), "abcd");
    EXPECT_EQ(remove_file(dir.file("g").c_str()), 0);
    EXPECT_EQ(read_file(dir.file("g")), "");
}

// Temporary files are made only in a private directory of the server's own.
TEST(Files, TemporaryFilesLiveInAPrivateDirectoryOfTheServersOwn)
{
    temp_dir dir;
    char made[256];
    set_temp_directory(nullptr);
    EXPECT_EQ(make_temp_filename(made, sizeof made), -1) << "no directory, no file";

    // Made when missing, made private when it was not.
    std::string tmp = dir.file("tmp");
    ASSERT_TRUE(set_temp_directory(tmp.c_str()));
    struct stat st;
    ASSERT_EQ(stat(tmp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    chmod(tmp.c_str(), 0755);
    ASSERT_TRUE(set_temp_directory(tmp.c_str()));
    ASSERT_EQ(stat(tmp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ASSERT_EQ(make_temp_filename(made, sizeof made), 0);
    EXPECT_EQ(std::string(made).rfind(tmp + "/quorxfer.", 0), 0u) << made;
    // "/quorxfer." is 10 characters, and 6 varying ones follow.
    EXPECT_EQ(std::strlen(made), tmp.size() + 16);
    EXPECT_TRUE(is_own_temp_file(made));
    EXPECT_EQ(make_temp_filename(made, 8), -1) << "too small a buffer";

    // Names that are not such a file: elsewhere, another name, a link.
    write_file(dir.file("quorxfer.abcdef"), "");
    EXPECT_FALSE(is_own_temp_file(dir.file("quorxfer.abcdef").c_str()));
    write_file(tmp + "/quorxfer.abc", "");
    EXPECT_FALSE(is_own_temp_file((tmp + "/quorxfer.abc").c_str()));
    // "linked" has the right 6 characters, so being a link is the one thing wrong with it.
    ASSERT_EQ(symlink(dir.file("quorxfer.abcdef").c_str(), (tmp + "/quorxfer.linked").c_str()), 0);
    EXPECT_FALSE(is_own_temp_file((tmp + "/quorxfer.linked").c_str()));

    // A link in the directory's place is refused, and then nothing is made.
    std::string other = dir.file("other");
    mkdir(other.c_str(), 0700);
    // The target is a private directory, so the link alone is the reason to refuse. The refusal
    // also drops the directory set before: the next call makes nothing.
    symlink(other.c_str(), dir.file("link").c_str());
    EXPECT_FALSE(set_temp_directory(dir.file("link").c_str()));
    EXPECT_EQ(make_temp_filename(made, sizeof made), -1);
}

TEST(Intern, IndicesAndFullTable)
{
    reset_interned_strings();
    // 0 is kept for failure, so the first index is 1, and the same text gets its index back.
    EXPECT_EQ(intern_string("alpha"), 1);
    EXPECT_EQ(intern_string("beta"), 2);
    EXPECT_EQ(intern_string("alpha"), 1);
    EXPECT_STREQ(interned_string(2), "beta");
    EXPECT_EQ(interned_string(-1), nullptr);
    EXPECT_EQ(interned_string(999), nullptr);
    // Fills the indices 3 to MAX_INTERNED - 1; there is no room for another.
    for (int i = 3; i < MAX_INTERNED; i++)
        ASSERT_EQ(intern_string(("s" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(intern_string("one too many"), 0);
    reset_interned_strings();
}

TEST(Intern, InscriptionGuards)
{
    reset_interned_strings();
    int a = intern_string("!d!k");
    // The star covers w but not q, which needs its own !q.
    int b = intern_string("!*");
    // Just what stands behind '!' is forbidden: the w after '@' is not.
    int c = intern_string("@w1 !q");
    EXPECT_TRUE(inscription_forbids_command(a, 'd'));
    EXPECT_TRUE(inscription_forbids_command(a, 'k'));
    EXPECT_FALSE(inscription_forbids_command(a, 'q'));
    EXPECT_TRUE(inscription_forbids_command(b, 'w'));
    EXPECT_FALSE(inscription_forbids_command(b, 'q'));
    EXPECT_TRUE(inscription_forbids_command(c, 'q'));
    EXPECT_FALSE(inscription_forbids_command(c, 'w'));
    EXPECT_FALSE(inscription_forbids_command(0, 'd'));
    reset_interned_strings();
}

} // namespace
