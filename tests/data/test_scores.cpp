// The high-score file: placing, the name rules, a full table and the text
// for the status port.
#include "core/tick.h"
#include "data/config.h"
#include "data/paths.h"
#include "data/scores.h"
#include "player/player.h"
#include "support/fixtures.h"

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

// Exercises the high-score code with one made-up player in slot 1 and a scores.raw in a temporary
// directory. Tests set fields of that player, call enter() to place a record, then read the raw
// file back through table() or names(), so they check what reached the disk. The player record is
// shared by all entries of a test: a mode or cause of death set once stays for the later ones.
struct scores_test : ::testing::Test {
    temp_dir dir;
    char *saved_data = nullptr;
    player_type *p = nullptr;

    void SetUp() override
    {
        reset_server_opts();
        saved_data = lib_dir_data;
        lib_dir_data = const_cast<char *>(dir.path.c_str());
        // The file has to exist beforehand, even if empty: without it add_death_score enters
        // nothing, as the last test shows.
        write_file(dir.file("scores.raw"), "");
        p = alloc_player_record();
        set_player_slot(1, p);
        NumPlayers = 1;
        // A factor of 100 cancels the division by 100 in the score formula, leaving exp * 33 / 31
        // in mode 0. Multiples of 31 therefore give exact scores: 3100 makes 3300.
        p->expfact = 100;
        std::strcpy(p->died_from, "a kobold");
        std::strcpy(p->died_from_list, "a kobold");
    }
    void TearDown() override
    {
        lib_dir_data = saved_data;
        free_player_record(p);
        set_player_slot(1, nullptr);
        NumPlayers = 0;
        reset_server_opts();
    }
    // Enters a character of that name whose score is about exp points.
    void enter(const char *name, int32_t exp)
    {
        std::snprintf(p->name, sizeof p->name, "%s", name);
        p->max_exp = exp;
        add_death_score(1);
    }
    std::vector<std::pair<std::string, long>> table()
    {
        std::string raw = read_file(dir.file("scores.raw"));
        std::vector<std::pair<std::string, long>> out;
        // A partial record at the end of the file is left out, so a test of the exact size must
        // look at the raw bytes.
        for (size_t at = 0; at + sizeof(high_score_type) <= raw.size(); at += sizeof(high_score_type)) {
            high_score_type r;
            std::memcpy(&r, raw.data() + at, sizeof r);
            out.push_back({r.who, std::atol(r.pts)});
        }
        return out;
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (auto &e : table())
            out.push_back(e.first);
        return out;
    }
};

TEST_F(scores_test, ScoreFollowsTheModeAndExperience)
{
    p->max_exp = 31000;
    EXPECT_EQ(compute_score(1), 33000u);   // (31000 * 100 / 100 * 33) / 31
    // Bits 0x02 and 0x04 each add a quarter of the base score: 33000 + 8250 = 41250 for one, 49500
    // for both.
    p->mode = 0x04;
    EXPECT_EQ(compute_score(1), 41250u);
    p->mode = 0x06;
    EXPECT_EQ(compute_score(1), 49500u);
}

TEST_F(scores_test, RecordsGoBestFirstAndEqualScoresAfter)
{
    cfg.replace_hiscore = 0;
    enter("Middle", 3100);
    EXPECT_EQ(names(), (std::vector<std::string>{"Middle"}));
    enter("Best", 31000);
    enter("Equal", 3100);
    enter("Low", 31);
    EXPECT_EQ(names(), (std::vector<std::string>{"Best", "Middle", "Equal", "Low"}));
    // 310 exp makes 330 points, which places this second "Best" between Equal with 3300 and Low
    // with 33.
    enter("Best", 310);   // rule 0: the same name may appear again
    EXPECT_EQ(names(), (std::vector<std::string>{"Best", "Middle", "Equal", "Best", "Low"}));
}

TEST_F(scores_test, TheNameRulesReplaceOrKeepTheOlderRecord)
{
    struct case_type {
        int rule;
        int32_t second_exp;
        std::vector<std::string> names;
        long hero_points;
    } cases[] = {
        {2, 310, {"Hero", "Other"}, 3300},            // the older record is better: kept
        {2, 31000, {"Hero", "Other"}, 33000},         // a better one replaces it
        {1, 31000, {"Hero", "Other"}, 33000},         // the older one below drops out
        {1, 31, {"Other", "Hero"}, 33},               // the older one above is replaced too
    };
    for (const auto &k : cases) {
        // Each case starts from an empty table, otherwise the Hero of the case before would take
        // part in the replacement.
        write_file(dir.file("scores.raw"), "");
        cfg.replace_hiscore = (int16_t)k.rule;
        enter("Hero", 3100);
        enter("Other", 1550);
        enter("Hero", k.second_exp);
        EXPECT_EQ(names(), k.names) << "rule " << k.rule << ", exp " << k.second_exp;
        for (auto &e : table()) {
            if (e.first == "Hero") {
                EXPECT_EQ(e.second, k.hero_points) << "rule " << k.rule;
            }
        }
    }
}

TEST_F(scores_test, AFullTableKeepsAHundredAndQuittersAreNotEntered)
{
    cfg.replace_hiscore = 0;
    // The scores fall strictly with i, because one exp is worth more than one point, so P0 leads
    // and P99 ends the table.
    for (int i = 0; i < MAX_HISCORES; i++)
        enter(("P" + std::to_string(i)).c_str(), 31000 - i);
    // One exp scores 33 / 31 = 1, below all the others, yet the newcomer takes the last place of
    // the full table and P99 drops out.
    enter("Last", 1);
    auto t = table();
    ASSERT_EQ(t.size(), (size_t)MAX_HISCORES);
    EXPECT_EQ(t.back().first, "Last");

    std::strcpy(p->died_from, "Quitting");
    // 330000 points would lead the table, so P0 still being first shows that the cause of death
    // kept this record out.
    enter("Quitter", 310000);
    EXPECT_EQ(table().front().first, "P0");
}

TEST_F(scores_test, TheStatusTextCarriesTheModeAsANumber)
{
    p->mode = 6;
    p->prace = 0;
    p->lev = 12;
    enter("Hero", 3100);   // 150 in a hundred for the hellish mode
    // The first line alone is 17 bytes and would fit in the 20 bytes tried below; the result 0
    // shows that a record is not split.
    char buf[4096];
    size_t n = dump_scores_text(buf, sizeof buf);
    std::string want = std::string("score=      4950\nwho=Hero\nhow=a kobold\nsrace=") +
                       race_table[0].title + "\nslevel= 12\nmode=6\n";
    EXPECT_EQ(std::string(buf, n), want);
    // Only whole records go into a small buffer.
    EXPECT_EQ(dump_scores_text(buf, 20), 0u);
}

// One record as it lies in the file: 142 bytes of text fields in fixed
// slots, zeros after each text, and the mode byte last.
TEST_F(scores_test, TheRecordHoldsItsFieldsInTheirSlots)
{
    p->mode = 0x02;
    p->male = 1;
    p->prace = 3;
    p->pclass = 4;
    p->lev = 25;
    p->died_from_depth = 12;
    p->max_plv = 30;
    p->max_dlv = 40;
    p->au = 12345;
    int32_t saved_turn = turn;
    // The turn counter is global and goes into the record, so it is set just before the entry and
    // put back right after.
    turn = 987;
    char day[10] = {};
    time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    std::strftime(day, sizeof day, "%m/%d/%y", &local);
    enter("Frodo", 31000);   // 125 in a hundred: 41250 points
    turn = saved_turn;

    // Pads a text with zeros to its slot size; a text longer than the slot would be cut, without a
    // terminator.
    auto slot = [](const char *text, size_t size) {
        std::string f(text);
        f.resize(size, '\0');
        return f;
    };
    std::string want = slot("4.4.0", 8) + slot("     41250", 11) + slot("     12345", 11) +
                       slot("       987", 11) + slot(day, 10) + slot("Frodo", 16) + slot("m", 2) +
                       slot(" 3", 3) + slot(" 4", 3) + slot(" 25", 4) + slot(" 12", 4) +
                       slot(" 30", 4) + slot(" 40", 4) + slot("a kobold", 50) +
                       std::string(1, '\x02');
    ASSERT_EQ(want.size(), 142u);
    std::string raw = read_file(dir.file("scores.raw"));
    ASSERT_EQ(raw.size(), 142u);
    // The date is compared apart: a test run across midnight would change it.
    EXPECT_EQ(raw.substr(0, 41), want.substr(0, 41));
    // The date slot covers bytes 41 to 50, after 8 + 3 * 11 bytes. Its separators fall on 43 and
    // 46 and its terminator on 49.
    EXPECT_EQ(raw.substr(51), want.substr(51));
    EXPECT_EQ(raw.substr(41, 10).size(), 10u);
    EXPECT_EQ(raw[43], '/');
    EXPECT_EQ(raw[46], '/');
    EXPECT_EQ(raw[49], '\0');
}

TEST_F(scores_test, AMissingFileEntersNothing)
{
    unlink(dir.file("scores.raw").c_str());
    enter("Hero", 3100);
    EXPECT_EQ(access(dir.file("scores.raw").c_str(), F_OK), -1);
    char buf[64];
    EXPECT_EQ(dump_scores_text(buf, sizeof buf), 0u);
}

}  // namespace
