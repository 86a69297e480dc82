// The map template reader: legend, map rows, includes, the F/D/N/P lines,
// the limits of a level and the files that are refused.
#include "core/log.h"
#include "data/map_template.h"
#include "data/paths.h"
#include "support/fixtures.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/worldpos.h"
#include "support/restored.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Gives each test an empty directory that serves as both game path and log location, and one
// surface level in memory to draw on.
class MapTemplate : public ::testing::Test {
protected:
    temp_dir dir;
    // lib_dir_game points into this string's buffer, so the string must stay alive and unchanged
    // while templates are loaded.
    std::string game_dir;
    worldpos surface = {10, 10, 0};
    // Built before SetUp runs, so it sees lib_dir_game before the fixture changes it.
    restored<char *> kept_game_path{lib_dir_game};

    void SetUp() override
    {
        log_open_at(dir.file("quorvex.log").c_str());
        std::memset(wild_grid, 0, sizeof wild_grid);
        game_dir = dir.path;
        lib_dir_game = game_dir.data();
        alloc_level_cave(&surface);
    }
    void TearDown() override
    {
        free_level_cave(&surface);
        // The buffer behind this pointer goes away with the fixture, so the pointer must not
        // outlive it.
        lib_dir_game = nullptr;
        log_close_all();
    }

    std::string log_text() { return read_file(dir.file("quorvex.log")); }
    grid_cell_type &at(int y, int x) { return find_level_cave(&surface)[y][x]; }

    // Writes the text as a template and draws it from row 1, column 1. The row is advanced by the
    // load and handed back through end_row, while the column must come back unchanged.
    int load(const std::string &name, const std::string &text, int row_limit = 66,
             int col_limit = 198, int *end_row = nullptr)
    {
        write_file(dir.file(name), text);
        int row = 1, col = 1;
        int r = load_map_template(name.c_str(), &surface, &row, &col, row_limit, col_limit, true);
        EXPECT_EQ(col, 1);
        if (end_row)
            *end_row = row;
        return r;
    }
};

TEST_F(MapTemplate, LegendAndRowsDrawFeaturesBitsStairsAndStores)
{
    int end = 0;
    // The character after F becomes the symbol, followed by the feature and the cell bits; '/'
    // works as a separator too. The ninth field is the store number: missing means store 0 and -1
    // means no store.
    ASSERT_EQ(load("t.txt",
                   "# comment\n"
                   "F:#:60:2\n"
                   "F:<:6:8\n"
                   "F:1/74/266\n"
                   "F:2:74:0:0:0:0:0:0:-1\n"
                   "F:3:74:0:0:0:0:0:0:5\n"
                   "D:#< 123\n"
                   "D:#\n"
                   "P:5:7\n",
                   66, 198, &end),
              0);
    // Two D lines move the row from 1 to 3; the F and P lines take no row.
    EXPECT_EQ(end, 3);
    EXPECT_EQ(at(1, 1).feature, 60);
    EXPECT_EQ(at(1, 1).info, CELL_GLOW);
    EXPECT_EQ(at(1, 2).feature, 6);
    // Drawing the up staircase also records its position for the level.
    EXPECT_EQ(level_up_y(&surface), 1);
    EXPECT_EQ(level_up_x(&surface), 2);
    EXPECT_EQ(at(1, 3).feature, 0); // a blank leaves the surface as it was
    const grid_special_type *s1 = find_grid_special(&at(1, 4), SPECIAL_STORE);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->data.value, 0); // no ninth field: store 0
    // 266 does not fit into a byte, so this checks that the cell keeps the wider value.
    EXPECT_EQ(at(1, 4).info, 266);
    EXPECT_EQ(find_grid_special(&at(1, 5), SPECIAL_STORE), nullptr);
    ASSERT_NE(find_grid_special(&at(1, 6), SPECIAL_STORE), nullptr);
    EXPECT_EQ(find_grid_special(&at(1, 6), SPECIAL_STORE)->data.value, 5);
    EXPECT_EQ(at(2, 1).feature, 60);
    // P gives the row first and then the column.
    EXPECT_EQ(level_arrive_y(&surface), 5);
    EXPECT_EQ(level_arrive_x(&surface), 7);
}

TEST_F(MapTemplate, RowsAndColumnsBeyondTheLimitsAreClipped)
{
    std::string rows = "F:#:60\n";
    for (int i = 0; i < 80; i++)
        rows += "D:" + std::string(250, '#') + "\n";
    int end = 0;
    ASSERT_EQ(load("big.txt", rows, 66, 198, &end), 0);
    // Rows past the limit are not drawn but still counted: 1 + 80 = 81.
    EXPECT_EQ(end, 81);
    EXPECT_EQ(at(64, 196).feature, 60);
    EXPECT_NE(log_text().find("lies outside the rows it may draw"), std::string::npos);

    // Both limits are exclusive, so from row 1, column 1 only columns 1 and 2 of row 1 are drawn.
    // The other cells still show 60 from the big map, since a load does not clear the level.
    ASSERT_EQ(load("small.txt", "F:#:56\nD:####\nD:####\nD:####\n", 2, 3), 0);
    EXPECT_EQ(at(1, 2).feature, 56);
    EXPECT_EQ(at(1, 3).feature, 60); // column 3 is the limit
    EXPECT_EQ(at(2, 1).feature, 60); // row 2 is the limit
}

TEST_F(MapTemplate, BadLinesStopTheLoadWithTheirLineNumber)
{
    // Line numbers start at 0 and include blank and comment lines, which puts the X line at 3. The
    // character \xff is refused both as a legend symbol and within a row.
    struct bad_case {
        const char *text;
        int err;
        const char *error_line;
    } cases[] = {
        {"F:#:60\n\n# x\nX:1\n", 1, "Error 1 in line 3 of file 'bad.txt'."},
        {"Dabc\n", 1, "Error 1 in line 0 of file 'bad.txt'."},
        {"F:#\n", 1, "Error 1 in line 0 of file 'bad.txt'."},
        {"F:\xff:60\n", 1, "Error 1 in line 0 of file 'bad.txt'."},
        {"F:#:60\nD:#\xff#\n", 1, "Error 1 in line 1 of file 'bad.txt'."},
    };
    for (const bad_case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(load("bad.txt", c.text), c.err);
        std::string log = log_text();
        EXPECT_NE(log.find(c.error_line), std::string::npos) << log;
        EXPECT_NE(log.find("Parsing '"), std::string::npos);
    }
    // Grids drawn before the bad line stay.
    EXPECT_EQ(at(1, 1).feature, 60);
}

TEST_F(MapTemplate, IncludesShareTheLegendAndRowsAndSelfIncludesAreCapped)
{
    write_file(dir.file("inner.txt"), "F:b:56\nD:b\n");
    int end = 0;
    // The missing file is logged and skipped. The included file draws row 1 and adds b to the
    // shared legend, so the outer file can use b in row 2.
    ASSERT_EQ(load("outer.txt", "F:a:60\n%:missing.txt\n%:inner.txt\nD:ab\n", 66, 198, &end), 0);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(at(1, 1).feature, 56);
    EXPECT_EQ(at(2, 1).feature, 60);
    EXPECT_EQ(at(2, 2).feature, 56);
    EXPECT_NE(log_text().find("Cannot find file missing.txt at"), std::string::npos);

    ASSERT_EQ(load("self.txt", "F:a:60\n%:self.txt\nD:a\n", 66, 198, &end), 0);
    EXPECT_NE(log_text().find("include of 'self.txt' refused"), std::string::npos);
    // The refused include does not fail the load. Each nested copy goes on to draw its one row, so
    // the rows count the depth reached.
    EXPECT_EQ(end, 1 + MAP_TEMPLATE_MAX_DEPTH);

    // Two includes of itself at every depth: one load reads a bounded number
    // of files, not 2^8 of them (one row each).
    ASSERT_EQ(load("twice.txt", "F:a:60\n%:twice.txt\n%:twice.txt\nD:a\n", 66, 198, &end), 0);
    EXPECT_NE(log_text().find("one load reads at most 64 files"), std::string::npos);
    EXPECT_EQ(end, 1 + MAP_TEMPLATE_MAX_FILES);
}

TEST_F(MapTemplate, SleepArrivalAndUndefinedCharacters)
{
    ASSERT_EQ(load("n.txt", "N:0\nP:5\nD:z\n"), 0);
    EXPECT_EQ(template_monsters_asleep, 0);
    // "P:5" lacks the column, so the arrival point stays unset and the load still succeeds.
    EXPECT_EQ(level_arrive_y(&surface), 0);
    EXPECT_NE(log_text().find("Warning 'z' not defined but used."), std::string::npos);
    // Warned once a load for each character, not once for every cell.
    ASSERT_EQ(load("many.txt", "D:yyyyyyyy\nD:yyyyyyyy\n"), 0);
    std::string text = log_text();
    const std::string warning = "Warning 'y' not defined but used.";
    size_t first = text.find(warning);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(warning, first + 1), std::string::npos);
    ASSERT_EQ(load("m.txt", "D:\n"), 0);
    // This file has no N line, so the flag returns to 1: the N:0 of an earlier template must not
    // carry over.
    EXPECT_EQ(template_monsters_asleep, 1);
    // A level that is not in memory: nothing is read.
    worldpos away = {3, 3, 0};
    int row = 0, col = 0;
    // The file m.txt exists, so -1 is due to the level. A missing top file also gives -1, unlike a
    // missing include.
    EXPECT_EQ(load_map_template("m.txt", &away, &row, &col, 66, 198, true), -1);
    EXPECT_EQ(load_map_template("none.txt", &surface, &row, &col, 66, 198, true), -1);
}

TEST_F(MapTemplate, BlanksDrawOnlyOnFloorsThatGiveThemALegendLine)
{
    worldpos floor = {10, 10, -1};
    // The dungeon has to exist before its first floor can be allocated.
    adddungeon(&floor, 1, 1, 0, 0, nullptr, nullptr, false, 0);
    alloc_level_cave(&floor);
    write_file(dir.file("b.txt"), "F: :56\nD:  \n");
    int row = 1, col = 1;
    ASSERT_EQ(load_map_template("b.txt", &floor, &row, &col, 66, 198, true), 0);
    EXPECT_EQ(find_level_cave(&floor)[1][1].feature, 56);
    // The same text leaves the surface untouched, even though its legend has an entry for the
    // blank.
    ASSERT_EQ(load("b.txt", "F: :56\nD:  \n"), 0);
    EXPECT_EQ(at(1, 1).feature, 0);
    // TearDown frees only the surface, so this floor and then its dungeon are removed here.
    free_level_cave(&floor);
    remove_level_stack(&floor, false);
}

TEST_F(MapTemplate, EveryShippedTemplateLoadsCleanly)
{
    std::string shipped = source_dir() + "/lib/game";
    lib_dir_game = shipped.data();
    for (const char *name : {"t_bree.txt", "t_gondol.txt", "t_minas.txt", "t_lorien.txt",
                             "t_khazad.txt", "t_valinor.txt"}) {
        SCOPED_TRACE(name);
        int row = 0, col = 0;
        bool valinor = std::strcmp(name, "t_valinor.txt") == 0;
        // This template is loaded with smaller limits than the others, so a row or column too many
        // would be logged as outside.
        EXPECT_EQ(load_map_template(name, &surface, &row, &col, valinor ? 21 : 66,
                                    valinor ? 67 : 198, true),
                  0);
        EXPECT_GT(row, 10);
    }
    // The log collects all six loads, so one check at the end covers them.
    std::string log = log_text();
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
    EXPECT_EQ(log.find("outside"), std::string::npos) << log;
}

}  // namespace
