/*
 * Checks the formatter's output against fixed texts and, for the plain directives, against
 * snprintf. fmt() runs format_args on a 256-byte buffer for tests that care about the text alone;
 * others call format_to_buffer to see the returned length and the cut as well. The shared buffer
 * and format_user_hook are process-wide, so the tests on them allow for or undo what stays behind.
 */
#include "core/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string fmt(const char *f, ...)
{
    char buf[256];
    va_list args;
    va_start(args, f);
    format_args(buf, sizeof buf, f, args);
    va_end(args);
    return buf;
}

TEST(Format, Conversions)
{
    EXPECT_EQ(fmt("%d%%", 50), "50%");
    EXPECT_EQ(fmt("%5d|%-4s|%x|%X|%o", 42, "ab", 255, 255, 8), "   42|ab  |ff|FF|10");
    EXPECT_EQ(fmt("%ld %lu", -5L, 7UL), "-5 7");
    EXPECT_EQ(fmt("%c%c", 'h', 'i'), "hi");
    EXPECT_EQ(fmt("%.2f %g", 1.5, 0.25), "1.50 0.25");
    EXPECT_EQ(fmt("%*d", 6, 3), "     3");
    EXPECT_EQ(fmt("%.*s", 2, "abcdef"), "ab");
    EXPECT_EQ(fmt("[%s]", (const char *)nullptr), "[]");
}

// The plain %s, %^s, %d and %i are written without the system formatter:
// they must write what it writes, a long text cut where its 1,023
// characters end.
TEST(Format, PlainDirectivesWriteWhatTheSystemFormatterWrites)
{
    std::string long_text(1500, 'k');
    // Lies past the 1,023 characters kept, so a z in the output means the cut failed.
    long_text[1100] = 'z';
    const char *texts[] = {"", "orc", "  troll", "A", long_text.c_str()};
    for (const char *t : texts) {
        std::vector<char> ours(4096), system(4096);
        size_t n = format_to_buffer(ours.data(), ours.size(), "<%s|%^s>", t, t);
        std::string first(t, std::min<size_t>(std::strlen(t), 1023));
        std::string capital = first;
        // Blanks in front are passed over, so "  troll" becomes "  Troll".
        size_t lead = capital.find_first_not_of(" \t\n\v\f\r");
        if (lead != std::string::npos && std::islower((unsigned char)capital[lead]))
            capital[lead] = (char)std::toupper((unsigned char)capital[lead]);
        std::snprintf(system.data(), system.size(), "<%s|%s>", first.c_str(), capital.c_str());
        EXPECT_STREQ(ours.data(), system.data()) << t;
        EXPECT_EQ(n, std::strlen(system.data()));
    }
    // The lowest value is written as a difference because 2147483648 does not fit an int.
    const int numbers[] = {0, 7, -7, 100, -100, 2147483647, -2147483647 - 1};
    for (int v : numbers) {
        char ours[64], system[64];
        format_to_buffer(ours, sizeof ours, "%d/%i", v, v);
        std::snprintf(system, sizeof system, "%d/%i", v, v);
        EXPECT_STREQ(ours, system) << v;
    }
    // Cut by the output's own size as before.
    char small[6];
    // The full text has 8 characters; the count returned is the 5 written, not the 8 that snprintf
    // would give.
    EXPECT_EQ(format_to_buffer(small, sizeof small, "%s%d", "abc", -1234), 5u);
    EXPECT_STREQ(small, "abc-1");
}

TEST(Format, InvalidDirectivesEmptyTheOutput)
{
    char buf[64];
    // One bad directive costs the whole text: the "abc" in front of it goes too.
    EXPECT_EQ(format_to_buffer(buf, sizeof buf, "abc%"), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(format_to_buffer(buf, sizeof buf, "x%hdy", 5), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(format_to_buffer(buf, sizeof buf, "%Lf", 1.0), 0u);
    std::string long_flags = "%" + std::string(101, '0') + "d";
    EXPECT_EQ(format_to_buffer(buf, sizeof buf, long_flags.c_str(), 1), 0u);
}

TEST(Format, Capitalise)
{
    EXPECT_EQ(fmt("%^s", "  troll"), "  Troll");
    EXPECT_EQ(fmt("%^s", "Orc"), "Orc");
    EXPECT_EQ(fmt("<%^s>", ""), "<>");
    EXPECT_EQ(fmt("%^-6s|", "elf"), "Elf   |");
}

TEST(Format, CountAndCut)
{
    int n = -1;
    EXPECT_EQ(fmt("abc%nde", &n), "abcde");
    EXPECT_EQ(n, 3);
    char buf[5];
    EXPECT_EQ(format_to_buffer(buf, sizeof buf, "abcdefg"), 4u);
    EXPECT_STREQ(buf, "abcd");
}

// Takes the argument list by pointer, so the caller goes on behind the int read here.
size_t star_hook(char *out, size_t max, const char *, va_list *args)
{
    int v = va_arg(*args, int);
    return (size_t)snprintf(out, max, "*%d*", v);
}

TEST(Format, UserHook)
{
    format_hook_type old = format_user_hook;
    // %r takes the hook from the arguments and %v calls it with the rest. The hook stays
    // installed, hence the restore after it.
    EXPECT_EQ(fmt("%r%v", star_hook, 9), "*9*");
    format_user_hook = old;
}

TEST(Format, SharedBufferGrows)
{
    // The buffer lives as long as the process and never shrinks: a run
    // that repeats the tests starts with the size the last one left.
    format_shared("x");
    size_t start = format_shared_size();
    EXPECT_TRUE(start == 1024u || start == 4096u) << start;
    // One directive yields at most 1,023 characters, so the long results are
    // made of two directives.
    std::string a(1000, 'a'), b(47, 'b');
    // 2,000 characters and the NUL need 2,001 bytes, so 1,024 doubles to 2,048.
    EXPECT_EQ(std::string(format_shared("%s%s", a.c_str(), a.c_str())), a + a);
    EXPECT_EQ(format_shared_size(), std::max<size_t>(start, 2048u));
    // 2,047 characters and the NUL would just fit in 2,048 bytes, yet the buffer grows: a text
    // that fills it has the same length as one cut there.
    EXPECT_EQ(std::string(format_shared("%s%s%s", a.c_str(), a.c_str(), b.c_str())), a + a + b);
    EXPECT_EQ(format_shared_size(), 4096u);
    std::string c(1500, 'c');
    EXPECT_EQ(std::string(format_shared("%s", c.c_str())).size(), 1023u);
    char *before = format_shared(nullptr);
    EXPECT_EQ(format_shared(nullptr), before);
}

} // namespace
