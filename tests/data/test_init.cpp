/*
 * Checks the start-up work that turns data files into ready tables: distance rings, inscriptions,
 * allocation tables, the swear word list and the whole load from a library tree. The smaller tests
 * call one step directly on global tables, filling kinds and races first where the allocation
 * tables need them. Whole loads, and cases that end the program, run in a child process, whose
 * exit status and captured output are then examined. A minimal set of thirteen data files serves
 * as the base that single tests change.
 */
#include "core/intern.h"
#include "data/info_monsters.h"
#include "data/info_objects.h"
#include "data/init.h"
#include "data/paths.h"
#include "object/object_kind.h"
#include "object/store.h"
#include "support/fixtures.h"

#include <cstring>
#include <filesystem>
#include "world/world_tables.h"

#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace {

TEST(OtherArrays, DistanceRingsAndInscriptions)
{
    init_other_arrays();
    // The counts are cumulative, so dist_count[d] is one past the last offset within distance d:
    // ring 0 adds 1, ring 1 adds 8 and ring 2 adds 12, giving 1, 9 and 21. The list has 16 values,
    // so it must grow along with DIST_MAX.
    const int32_t expected[] = {1, 9, 21, 37, 61, 89, 121, 161, 205, 253, 309, 369, 433, 505, 581, 661};
    for (int d = 0; d <= DIST_MAX; d++)
        EXPECT_EQ(dist_count[d], expected[d]) << d;
    EXPECT_EQ(dist_offset_y[0], 0);
    EXPECT_EQ(dist_offset_x[0], 0);
    // Ring 1 starts at the top left; the last offset of ring 15 is on its bottom row.
    EXPECT_EQ(dist_offset_y[1], -1);
    EXPECT_EQ(dist_offset_x[1], -1);
    // Index 660 is the last one because dist_count[15] is 661.
    EXPECT_EQ(dist_offset_y[660], 15);
    EXPECT_EQ(dist_offset_x[660], 1);

    const char *inscriptions[] = {"cursed",  "broken",   "average", "good",    "excellent", "worthless",
                                  "special", "terrible", "uncursed", "on sale", "Handmade"};
    for (int i = 0; i < 11; i++)
        EXPECT_STREQ(interned_string(i + 1), inscriptions[i]);
    EXPECT_EQ(use_color, 1);
}

// Object kinds and races for the allocation tables, from small data files.
void load_kinds(const std::string &text)
{
    alloc_k_info();
    FILE *fp = std::tmpfile();
    std::fputs(("V:1\n" + text).c_str(), fp);
    // The stream stands at its end after writing, and C also requires a repositioning between
    // writing and reading.
    std::rewind(fp);
    char buf[1024];
    ASSERT_EQ(parse_k_info(fp, buf), 0);
    std::fclose(fp);
}

void load_races(const std::string &text)
{
    alloc_r_info();
    FILE *fp = std::tmpfile();
    std::fputs(("V:1\n" + text).c_str(), fp);
    std::rewind(fp);
    char buf[1024];
    testing::internal::CaptureStdout();
    int err = parse_r_info(fp, buf);
    // The capture is ended before the assertion, because a failure there returns at once and would
    // leave stdout captured.
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(err, 0);
    std::fclose(fp);
}

TEST(AllocTables, OrderedByLevelThenIndex)
{
    // Kind 2 has two depths and gets two entries; kind 4 has no A line and gets none. The kinds
    // are not in level order, so the table has to be sorted to pass.
    load_kinds("N:1:a\nA:5/1\nN:2:b\nA:0/2:3/3\nN:3:c\nA:5/4\nN:4:never\n");
    // The first two numbers of a W line are used here as level and rarity.
    load_races("N:1:town dog\nW:0:1:0:0\nN:2:rare\nW:3:0:0:0\nN:3:orc\nW:3:5:0:0\n");
    init_alloc_tables();

    ASSERT_EQ(object_alloc_count, 4);
    // A chance is 100 divided by the rarity with the fraction dropped: rarity 2 gives 50, 3 gives
    // 33, 1 gives 100 and 4 gives 25. The two entries at level 5 are ordered by index.
    struct {
        int index, level, chance;
    } objects[] = {{2, 0, 50}, {2, 3, 33}, {1, 5, 100}, {3, 5, 25}};
    for (int i = 0; i < 4; i++) {
        const monster_alloc_type &e = object_alloc_table[i];
        EXPECT_EQ(e.index, objects[i].index) << i;
        EXPECT_EQ(e.level, objects[i].level) << i;
        EXPECT_EQ(e.base_chance, objects[i].chance) << i;
        // All three chances start out equal.
        EXPECT_EQ(e.filtered_chance, objects[i].chance) << i;
        EXPECT_EQ(e.working_chance, objects[i].chance) << i;
    }

    // Race 2 has rarity 0 and the ghost race is never allocated.
    ASSERT_EQ(monster_alloc_count, 2);
    EXPECT_EQ(monster_alloc_table[0].index, 1);
    EXPECT_EQ(monster_alloc_table[0].base_chance, 100);
    EXPECT_EQ(monster_alloc_table[1].index, 3);
    EXPECT_EQ(monster_alloc_table[1].level, 3);
    EXPECT_EQ(monster_alloc_table[1].base_chance, 20);
}

TEST(AllocTables, TownLevelMustHaveSomething)
{
    // Quitting ends the process, so it has to happen in a child. The race is valid for level 0,
    // which leaves the objects as the one thing missing.
    child_result c = run_in_child([] {
        load_kinds("N:1:a\nA:5/1\n");
        load_races("N:1:town dog\nW:0:1:0:0\n");
        init_alloc_tables();
    });
    EXPECT_EQ(c.status, 255);
    EXPECT_NE(c.err.find("Quitting: No town objects!"), std::string::npos) << c.err;

    // Now the kind is available at level 0, so the object check passes and the monster check is
    // reached.
    c = run_in_child([] {
        load_kinds("N:1:a\nA:0/1\n");
        load_races("N:1:deep dog\nW:4:1:0:0\n");
        init_alloc_tables();
    });
    EXPECT_EQ(c.status, 255);
    EXPECT_NE(c.err.find("Quitting: No town monsters!"), std::string::npos) << c.err;
}

TEST(SwearWords, ListEndsAfterTheLastWordAndKeepsItsBounds)
{
    temp_dir dir;
    write_file(dir.file("three.txt"), "darn 1\nblast 2\n  heck\t3\n");
    read_swear_words(dir.file("three.txt").c_str());
    EXPECT_STREQ(swear_words[0].word, "darn");
    EXPECT_EQ(swear_words[1].level, 2);
    EXPECT_STREQ(swear_words[2].word, "heck");
    EXPECT_EQ(swear_words[2].level, 3);
    // An empty word marks the end of the list, so readers need no separate count.
    EXPECT_STREQ(swear_words[3].word, "");

    std::string many;
    for (int i = 0; i < 40; i++)
        many += "word" + std::to_string(i) + " " + std::to_string(i) + "\n";
    // The word of 50 letters comes first to show that cutting it to 31 neither loses its level nor
    // turns the remaining letters into another entry.
    many = std::string(50, 'x') + " 7\n" + many;
    write_file(dir.file("many.txt"), many);
    testing::internal::CaptureStdout();
    read_swear_words(dir.file("many.txt").c_str());
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(swear_words[0].word), std::string(31, 'x'));
    EXPECT_EQ(swear_words[0].level, 7);
    EXPECT_STREQ(swear_words[1].word, "word0");
    // Of the 41 words given 29 are kept: the long one in slot 0 and word0 to word27 in slots 1 to
    // 28. Slot 29 is needed for the end mark.
    EXPECT_STREQ(swear_words[28].word, "word27");
    EXPECT_STREQ(swear_words[29].word, "");
    EXPECT_NE(log.find("holds more than 29 words"), std::string::npos) << log;

    // A missing file has to empty the list; otherwise the words of the previous file would remain
    // in force.
    read_swear_words(dir.file("missing.txt").c_str());
    EXPECT_STREQ(swear_words[0].word, "");
}

// A library tree with the thirteen data files, the smallest that loads.
std::map<std::string, std::string> minimal_game_files()
{
    // The kind and the race both have level 0 and rarity 1, because init_alloc_tables quits when
    // the town level has no object or no monster.
    return {
        {"f_info.txt", "V:4.4.0\nN:0:nothing\nG: :w\nN:1:open floor\nG:.:w\n"},
        {"s_info.txt", "V:4.4.0\nN:1:Combat\n"},
        {"k_info.txt", "V:4.4.0\nN:1:Ration\nI:80:35:0\nA:0/1\n"},
        {"a_info.txt", "V:4.4.0\n"},
        {"e_info.txt", "V:4.4.0\n"},
        {"r_info.txt", "V:4.4.0\nN:1:Scruffy dog\nG:C:U\nW:0:1:0:0\n"},
        {"re_info.txt", "V:4.4.0\n"},
        {"d_info.txt", "V:4.4.0\n"},
        {"v_info.txt", "V:4.4.0\n"},
        {"tr_info.txt", "V:4.4.0\n"},
        {"ba_info.txt", "V:4.4.0\n"},
        {"ow_info.txt", "V:4.4.0\n"},
        {"st_info.txt", "V:4.4.0\nN:0:General Store\nI:100:ration\n"},
    };
}

void make_tree(const temp_dir &dir, const std::map<std::string, std::string> &files)
{
    for (const char *sub : {"game", "scpt", "text", "save", "data", "user"})
        std::filesystem::create_directories(dir.file(std::string("lib/") + sub));
    for (const auto &[name, text] : files)
        write_file(dir.file("lib/game/" + name), text);
}

// Runs the whole load in a child, inside dir (the word list is read from
// the working directory), with the library tree given.
child_result load_in_child(const std::string &dir, const std::string &lib)
{
    return run_in_child([&] {
        // The change of directory, like the tables filled below, stays within the child.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        static char base[LIB_BASE_SIZE];
        // The order matters: the base is built first, the paths are derived from it, and
        // init_game_data then opens its files through them.
        ASSERT_TRUE(make_lib_base(base, lib.c_str()));
        build_lib_paths(base);
        init_game_data();
        std::printf("loaded %d kinds, %d stores, ring end %d, swear word '%s'\n", max_k_idx - 1,
                    store_type_count, dist_count[DIST_MAX], swear_words[0].word);
        // The world's rules see the terrain flags the feature file gives.
        std::printf("world flags: floor %d, granite wall %d\n", feature_has_flag(1, FF_FLOOR),
                    feature_has_flag(56, FF_WALL));
        // Flushing here gets the text out of the buffer no matter how the child ends.
        std::fflush(stdout);
    });
}

TEST(GameData, LoadsAFixtureTreeInOrder)
{
    temp_dir dir;
    make_tree(dir, minimal_game_files());
    write_file(dir.file("swearing.txt"), "drat 2\n");
    child_result c = load_in_child(dir.path, dir.file("lib"));
    ASSERT_EQ(c.status, 0) << c.out << c.err;
    const char *order[] = {
        "[Initializing lua... (scripts)]",        "[Initializing arrays... (features)]",
        "[Initializing arrays... (skills)]",      "[Initializing arrays... (objects)]",
        "[Initializing arrays... (artifacts)]",   "[Initializing arrays... (ego-items)]",
        "[Initializing arrays... (monsters)]",    "[Initializing arrays... (ego-monsters)]",
        "[Initializing arrays... (dungeon types)]", "[Initializing arrays... (vaults)]",
        "[Initializing arrays... (traps)]",       "[Initializing arrays... (action types)]",
        "[Initializing arrays... (owners types)]", "[Initializing arrays... (stores types)]",
        "[Initializing arrays... (other)]",       "[Initializing arrays... (alloc)]",
        "[Initializing arrays... done]",
        "loaded 1 kinds, 1 stores, ring end 661, swear word 'drat'",
    };
    size_t at = 0;
    for (const char *line : order) {
        // Each search starts where the previous line was found, so a line printed too early is
        // missed and the test fails. This checks the order and not just the presence.
        size_t found = c.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << c.out;
        at = found;
    }
}

TEST(GameData, AMissingFileStopsAfterItsLogLine)
{
    temp_dir dir;
    auto files = minimal_game_files();
    files.erase("d_info.txt");
    make_tree(dir, files);
    child_result c = load_in_child(dir.path, dir.file("lib"));
    EXPECT_EQ(c.status, 255);
    // The progress line is printed before the file is opened, so it names the step that failed,
    // and the next step is not announced.
    EXPECT_NE(c.out.find("[Initializing arrays... (dungeon types)]"), std::string::npos) << c.out;
    EXPECT_EQ(c.out.find("[Initializing arrays... (vaults)]"), std::string::npos) << c.out;
    EXPECT_NE(c.err.find("Quitting: Cannot open 'd_info.txt' file."), std::string::npos) << c.err;
}

TEST(GameData, AParseErrorIsReportedInTheFilesOwnWords)
{
    struct {
        const char *file, *text, *report;
    } cases[] = {
        {"k_info.txt", "V:4.4.0\n# a comment\nN:1:Ration\nF:TASTY\n",
         "Error 5 at line 3 of 'k_info.txt'.\nRecord 1 contains a 'invalid flag specification' "
         "error.\nParsing 'F:TASTY'.\n"},
        {"ba_info.txt", "V:4.4.0\nN:1:Rest\nC:1\n",
         "Error 1 at line 2 df 'ba_info.txt'.\nRecord 1 contains a 'parse error' error.\n"
         "Parsing 'C:1'.\n"},
        {"st_info.txt", "N:1:Store\n",
         "Error 2 at line 0 of 'st_info.txt'.\nRecord -1 contains a 'obsolete file' error.\n"},
    };
    for (const auto &k : cases) {
        temp_dir dir;
        auto files = minimal_game_files();
        // Replaces one file of a loadable set, so the reported error can only come from that file.
        files[k.file] = k.text;
        make_tree(dir, files);
        child_result c = load_in_child(dir.path, dir.file("lib"));
        EXPECT_EQ(c.status, 255) << k.file;
        EXPECT_NE(c.out.find(k.report), std::string::npos) << k.file << "\n" << c.out;
        EXPECT_NE(c.err.find(std::string("Quitting: Error in '") + k.file + "' file."),
                  std::string::npos)
            << c.err;
    }
}

TEST(GameData, TheShippedLibraryLoads)
{
    std::string lib = source_dir() + "/lib";
    // The fixture's names double as the list of required files, which gives a clear message before
    // the load itself would fail.
    for (const auto &[name, text] : minimal_game_files())
        ASSERT_TRUE(std::filesystem::exists(lib + "/game/" + name))
            << "the shipped library has no " << name;
    // The working directory is empty, so this also shows that the load succeeds without a word
    // list.
    temp_dir dir;
    child_result c = load_in_child(dir.path, lib);
    EXPECT_EQ(c.status, 0) << c.out << c.err;
    EXPECT_NE(c.out.find("[Initializing arrays... done]"), std::string::npos) << c.out;
    EXPECT_EQ(c.out.find("Warning"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("world flags: floor 1, granite wall 1"), std::string::npos) << c.out;
}

} // namespace
