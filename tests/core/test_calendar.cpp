/*
 * Pins the results of the calendar and text helpers: clock parts taken from a turn number,
 * ordinals, day names, vowels and colour braces.
 */
#include "core/calendar.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Calendar, ClockParts)
{
    EXPECT_EQ(game_time_part(23040, 1), 0);
    EXPECT_EQ(game_time_part(960, 1), 6);
    EXPECT_EQ(game_time_part(16, 1), 0);
    EXPECT_EQ(game_time_part(8409600, 1), 0);
    // Turn 1 falls in hour 6 and an hour is 9600 turns, so 18 hours later the clock reaches 6 + 18
    // = 24, which wraps to hour 0 and moves the day from 0 to 1.
    EXPECT_EQ(game_time_part(960, 1 + 9600 * 18), 0);       // midnight of day 1
    EXPECT_EQ(game_time_part(23040, 1 + 9600 * 18), 1);
    EXPECT_EQ(game_time_part(16, 160 * 7), 7);
    EXPECT_EQ(game_time_part(8409600, 84096000), 1);
    EXPECT_EQ(game_time_part(17, 12345), 0);
}

TEST(Calendar, Ordinals)
{
    const std::pair<int, const char *> cases[] = {
        {1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"}, {12, "12th"}, {13, "13th"},
        {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {111, "111st"}, {365, "365th"},
    };
    for (auto &c : cases)
        EXPECT_STREQ(ordinal_text(c.first), c.second);
}

TEST(Calendar, DayTexts)
{
    // Days are passed counting from 0 but printed counting from 1, so day 200 is the 201st. The
    // second argument adds that number in brackets.
    EXPECT_STREQ(calendar_day_text(0, false, false), "Yestare");
    EXPECT_STREQ(calendar_day_text(0, true, false), "Yestare (1st day)");
    EXPECT_STREQ(calendar_day_text(55, false, true), "1st day of Laire");
    EXPECT_STREQ(calendar_day_text(56, false, false), "2nd Laire");
    EXPECT_STREQ(calendar_day_text(364, true, false), "Mettare (365th day)");
    EXPECT_STREQ(calendar_day_text(200, true, false), "17th day of Quelle (201st day)");
}

TEST(Calendar, SmallTexts)
{
    for (char c : std::string("aeiouAEIOU"))
        EXPECT_TRUE(is_vowel(c));
    for (char c : std::string("yYbz1 "))
        EXPECT_FALSE(is_vowel(c));
    // The braces are replaced in place, so this must be a writable array.
    char text[] = "{rred {gand";
    convert_color_braces(text);
    EXPECT_EQ(std::string(text), "\xffrred \xffgand");
}

} // namespace
