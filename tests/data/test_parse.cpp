// The grammar all data files share, shown through the trap and dungeon-kind
// parsers (one compares indices strictly, the other allows repeats and wants
// a three-number version line).
#include "data/info_terrain.h"
#include "data/parse.h"
#include "info_fixture.h"

#include <gtest/gtest.h>

namespace {

// Allocates the trap table before every parse, so a test can run several texts in a row and still
// find a name of 0 in a record that the last text did not reach.
parse_run traps(const std::string &text)
{
    alloc_tr_info();
    return parse_text(parse_tr_info, text);
}

parse_run dungeons(const std::string &text)
{
    alloc_d_info();
    return parse_text(parse_d_info, text);
}

TEST(Parse, ErrorTexts)
{
    // The texts belong to codes 1 to 7. The loop also asks for 0 and 8, just outside on either
    // side, and gets "unknown" for both.
    const char *texts[] = {"unknown", "parse error", "obsolete file", "missing record header",
                           "non-sequential records", "invalid flag specification",
                           "undefined directive", "out of memory", "unknown"};
    for (int code = 0; code <= 8; code++)
        EXPECT_STREQ(parse_error_text(code), texts[code]) << code;
    EXPECT_STREQ(parse_error_text(-1), "unknown");
}

struct grammar_case {
    const char *name;
    std::string text;
    int err;
    int line;   // parse_error_line afterwards
    // The index of the last record that was accepted, or -1 before the first. A refused index does
    // not replace it, so N:3 followed by N:2 still reports 3.
    int record; // parse_error_record afterwards
};

TEST(Parse, GrammarErrors)
{
    const grammar_case cases[] = {
        {"empty file", "", 2, -1, -1},
        {"comments only", "# one\n\n# two\n", 2, 2, -1},
        {"record before the version", "# c\nN:1:Pit\n", 2, 1, -1},
        {"other line before the version", "I:1:2:3:4:5:1d1:w:0\n", 2, 0, -1},
        {"no name", "V:1.0.0\nN:5\n", 1, 1, -1},
        {"empty name", "V:1.0.0\nN:5:\n", 1, 1, -1},
        {"no colon after the tag", "V:1.0.0\nNX\n", 1, 1, -1},
        {"one letter", "V:1.0.0\nN:1:Pit\nD\n", 1, 2, 1},
        {"line before any record", "V:1.0.0\nD:text\n", 3, 1, -1},
        {"unknown tag", "V:1.0.0\nN:1:Pit\nQ:1\n", 6, 2, 1},
        {"repeated index", "V:1.0.0\nN:3:Pit\nN:3:Hole\n", 4, 2, 3},
        {"falling index", "V:1.0.0\nN:3:Pit\nN:2:Hole\n", 4, 2, 3},
        {"index at the capacity", "V:1.0.0\nN:256:Pit\n", 2, 1, -1},
        {"huge index", "V:1.0.0\nN:99999999999999:Pit\n", 2, 1, -1},
        {"sign is no digit", "V:1.0.0\nN:-5:Pit\nI:1:2:3:4:5:1d1:w:0\n", 0, 2, 0},
        {"any version line", "V:whatever\nN:1:Pit\n", 0, 1, 1},
        {"version anywhere, repeated", "V:1.0.0\nN:1:Pit\nV:2.0.0\nN:2:Hole\n", 0, 3, 2},
    };
    for (const grammar_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The run leaves its line and record in globals, so they have to be compared before the
        // next text is parsed.
        parse_run r = traps(c.text);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(parse_error_line, c.line);
        EXPECT_EQ(parse_error_record, c.record);
    }
}

TEST(Parse, IndexRulesDifferByFile)
{
    // Dungeon kinds may repeat an index but not go back.
    EXPECT_EQ(dungeons("V:1.0.0\nN:3:Keep\nN:3:Again\n").err, 0);
    // The second N:3 line is accepted, yet the record's name offset still leads to the text of the
    // first.
    EXPECT_STREQ(d_name + d_info[3].name, "Keep");
    EXPECT_EQ(dungeons("V:1.0.0\nN:3:Keep\nN:2:Back\n").err, 4);
    // Index 64 is refused here with code 2, as 256 is for traps: the capacity belongs to the
    // table, not to the grammar.
    EXPECT_EQ(dungeons("V:1.0.0\nN:64:Keep\n").err, 2);
}

TEST(Parse, StrictVersionLine)
{
    EXPECT_EQ(dungeons("V:1.2\nN:1:Keep\n").err, 2);
    EXPECT_EQ(parse_error_line, 0);
    EXPECT_EQ(dungeons("V:1.2.3\nN:1:Keep\n").err, 0);
}

TEST(Parse, NamesAndTextsInTheirBlocks)
{
    // D lines of one record are joined with nothing between them. The blank at the end of "A deep
    // " therefore has to survive, or the words would run together.
    parse_run r = traps("V:1\nN:1:Pit\nD:A deep \nD:hole.\nN:2:Dart\nD:Sharp.\n");
    ASSERT_EQ(r.err, 0);
    // Offset 0 is never given to a name, so that 0 can mean "no name"; the first one starts at 1.
    EXPECT_EQ(tr_info[1].name, 1);
    EXPECT_STREQ(tr_name + 1, "Pit");
    EXPECT_EQ(tr_info[2].name, 5);
    EXPECT_STREQ(tr_name + 5, "Dart");
    // One leading byte, "Pit" and its terminator, "Dart" and its terminator: 10 bytes. The text
    // block is counted the same way and comes to 21.
    EXPECT_EQ(tr_head->name_bytes_used, 1 + 3 + 1 + 4 + 1u);
    EXPECT_STREQ(tr_text + tr_info[1].text, "A deep hole.");
    EXPECT_STREQ(tr_text + tr_info[2].text, "Sharp.");
    EXPECT_EQ(tr_head->text_bytes_used, 1 + 12 + 1 + 6 + 1u);
}

TEST(Parse, NameBlockRoomCountsEightSpareBytes)
{
    alloc_tr_info();
    // The limit has to be lowered between the allocation and the parse, which is why this test
    // does not go through traps().
    name_block_size = 30;
    // 0 + 10 + 8 fits; then 11 + 12 + 8 = 31 does not, though the name would.
    parse_run r = parse_text(parse_tr_info, "V:1\nN:1:abcdefghij\nN:2:abcdefghijkl\n");
    EXPECT_EQ(r.err, 7);
    EXPECT_EQ(parse_error_line, 2);
}

TEST(Parse, FlagLists)
{
    // Blanks and bars separate words in any number and mixture, and a blank alone is enough. A
    // trailing blank adds no empty word.
    for (const char *list : {"CHEST | DOOR", "CHEST|DOOR", "CHEST  ||  DOOR", "CHEST", "DOOR CHEST "}) {
        SCOPED_TRACE(list);
        parse_run r = traps(std::string("V:1\nN:1:Pit\nF:") + list + "\n");
        EXPECT_EQ(r.err, 0);
        // CHEST is bit 1 and DOOR is bit 2. Every list here holds CHEST, so the result is 1 or 1 +
        // 2 = 3.
        uint32_t want = std::string(list).find("DOOR") != std::string::npos ? 3 : 1;
        EXPECT_EQ(tr_info[1].flags, want);
    }
    EXPECT_EQ(traps("V:1\nN:1:Pit\nF:\n").err, 0);

    // A bar at the very start is different from one between words: it yields an empty word, which
    // is looked up and refused.
    parse_run r = traps("V:1\nN:1:Pit\nF:|CHEST\n");
    EXPECT_EQ(r.err, 5);
    EXPECT_EQ(r.log, "Unknown trap_type flag ''.\n");

    // Flag names are matched with their case, so "chest" is unknown although "CHEST" was accepted
    // just before it.
    r = traps("V:1\nN:1:Pit\nF:CHEST | chest | DOOR\n");
    EXPECT_EQ(r.err, 5);
    EXPECT_EQ(r.log, "Unknown trap_type flag 'chest'.\n");
    EXPECT_EQ(r.buf, "F:CHEST"); // cut at the failing word
}

TEST(Parse, EarlyEndsOfTheFileAreWarned)
{
    // A line too long for the buffer ends the file there; later records are lost.
    std::string text = "V:1\nN:1:Pit\nD:" + std::string(1100, 'x') + "\nN:2:Dart\n";
    parse_run r = traps(text);
    // The cut is only a warning. The caller gets 0, and the log is the sole sign that records were
    // lost.
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(tr_info[2].name, 0);
    EXPECT_EQ(r.log, "Warning: line 2 of 'tr_info.txt' is longer than 1023 characters; the file ends before it.\n");

    // A last line without a line end is not read.
    r = traps("V:1\nN:1:Pit\nN:2:Dart");
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(tr_info[2].name, 0);
    EXPECT_EQ(r.log, "Warning: line 2 of 'tr_info.txt' has no line end; the file ends before it.\n");

    // Before the version line that leaves an obsolete file.
    r = traps("V:1.0.0");
    EXPECT_EQ(r.err, 2);
    EXPECT_EQ(r.log, "Warning: line 0 of 'tr_info.txt' has no line end; the file ends before it.\n");
}

TEST(Parse, ReportLines)
{
    parse_run r = traps("V:1\n# comment\nN:4:Pit\nF:CHEST | NOPE\n");
    ASSERT_EQ(r.err, 5);
    testing::internal::CaptureStdout();
    log_parse_error("tr_info.txt", r.err, r.buf.c_str(), REPORT_OF);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error 5 at line 3 of 'tr_info.txt'.\n"
              "Record 4 contains a 'invalid flag specification' error.\n"
              "Parsing 'F:CHEST'.\n");

    r = dungeons("V:1.0.0\nN:1:Keep\nQ:1\n");
    testing::internal::CaptureStdout();
    // The last argument only picks the word before the file name, "of" or "df"; the other lines
    // have the same form.
    log_parse_error("d_info.txt", r.err, r.buf.c_str(), REPORT_DF);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error 6 at line 2 df 'd_info.txt'.\n"
              "Record 1 contains a 'undefined directive' error.\n"
              "Parsing 'Q:1'.\n");
}

} // namespace
