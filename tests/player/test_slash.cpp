// The slash commands typed as chat lines: how a line is recognised and cut
// into words, and the players' commands.
#include "cmd/slash.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/speed_tables.h"
#include "player/target.h"
#include "world/view.h"
#include "social_fixture.h"
#include "support/fixtures.h"

#include <climits>

namespace {

class Slash : public SocialWorld {
protected:
    temp_dir dir;
    std::string rfe_path;
    void SetUp() override
    {
        SocialWorld::SetUp();
        rfe_path = dir.path + "/quorvex.rfe";
        open_rfe_file(rfe_path.c_str());
    }
    void TearDown() override
    {
        log_close_all();
        SocialWorld::TearDown();
    }
    std::string run(int Ind, const std::string &line)
    {
        told(Ind);
        run_slash_command(Ind, line.c_str());
        return told(Ind);
    }
};

const char *const COMMAND_LIST = "please type '/help' for detailed help.";

TEST_F(Slash, WordsAreRecognisedByPrefixInTheFixedOrder)
{
    player_type *ann = add_character("Ann");
    add_character("Bo");
    struct word_case {
        const char *line;
        const char *answer; // a text the answer holds
    } cases[] = {
        {"/ignchat", "You're now ignoring normal chat messages."},
        {"/ic", "You're no longer ignoring normal chat messages."},
        {"/ig Bo", "You aren't hearing Bo any more."},
        {"/ignore Bo", "Now listening to Bo again."},
        {"/igloo", "Usage: /ignore foobar"},
        {"/rfe", "Usage: /rfe (message)"},
        {"/bug it broke", "Thank you for sending us a message!"},
        {"/shout", "You shout:"},
        {"/cast", "Sorry, /cast is not available for the time being."},
        {"/mar", "The heavens are ready to accept your martyrium."},
        {"/dice", "Usage: /dice (number of dice)"},
        {"/time", "Current server time is "},
        // Nothing matches, or an administrator's word for a player.
        {"/zzz", COMMAND_LIST},
        {"/kick Bo", COMMAND_LIST},
        {"/lua x", COMMAND_LIST},
        {"/", COMMAND_LIST},
    };
    for (const word_case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_NE(run(1, c.line).find(c.answer), std::string::npos);
    }
    EXPECT_EQ(ann->private_mode, 0);
    EXPECT_FALSE(ignores_player(1, 2));

    // The help file: '/he' and '/hello' are '/help'.
    for (const char *line : {"/help", "/he", "/hello", "/?"}) {
        SCOPED_TRACE(line);
        ann->shown_file[0] = '\0';
        run(1, line);
        EXPECT_TRUE(string_has_suffix(ann->shown_file, "/slash.hlp"));
    }
}

TEST_F(Slash, RequestFileAndShout)
{
    player_type *ann = add_character("Ann");
    player_type *bo = add_character("Bo");
    // The onlooker sees the shouter.
    bo->cave_flag[ann->py][ann->px] |= GRID_IN_VIEW;
    forget_all();
    std::string said = run(1, "/shout");
    EXPECT_NE(said.find("You shout:"), std::string::npos);
    EXPECT_NE(told(2).find("You hear Ann shout!"), std::string::npos);
    said = run(1, "/sho Hello there");
    EXPECT_NE(said.find("You shout: Hello there"), std::string::npos);
    EXPECT_NE(told(2).find("Ann shouts: Hello there"), std::string::npos);

    // A request keeps to one line of the file whatever bytes the line holds.
    run(1, "/rfe fine idea");
    run(1, std::string("/rfe a\nforged\rline\x7f."));
    log_close_all();
    EXPECT_EQ(read_file(rfe_path), "[Ann] fine idea\n[Ann] a forged line .\n");
    open_rfe_file(rfe_path.c_str());
}

TEST_F(Slash, LongLinesManyWordsAndNumbers)
{
    EXPECT_EQ(slash_number("99999999999"), INT32_MAX);
    EXPECT_EQ(slash_number("-99999999999"), INT32_MIN);
    EXPECT_EQ(slash_number("-"), 0);
    EXPECT_EQ(slash_number("12abc"), 12);
    EXPECT_EQ(slash_number("+7"), 7);
    EXPECT_EQ(slash_number(""), 0);

    player_type *ann = add_character("Ann");
    // A line far beyond the copies' length, and more words than are read.
    std::string longline = "/bbs " + std::string(200, 'x');
    EXPECT_EQ(run(1, longline), "");
    std::string nine = "/target 1 1 3 4 5 6 7 8 9 10 11";
    run(1, nine);
    EXPECT_EQ(ann->target_who, TARGET_GRID);
    EXPECT_EQ(ann->target_col, ann->px + 1);
    EXPECT_EQ(ann->target_row, ann->py + 1);
}

TEST_F(Slash, DiceAndTarget)
{
    player_type *ann = add_character("Ann");
    player_type *bo = add_character("Bo");
    bo->cave_flag[ann->py][ann->px] |= GRID_IN_VIEW;
    int cost = level_action_cost(&ann->wpos);
    ann->energy = (int16_t)cost;
    EXPECT_NE(run(1, "/dice 0").find("Number of dice must be between 1 and 100!"), std::string::npos);
    EXPECT_NE(run(1, "/dice 101").find("Number of dice must be between 1 and 100!"), std::string::npos);
    EXPECT_NE(run(1, "/dice 99999999999").find("between 1 and 100"), std::string::npos);
    EXPECT_EQ(ann->energy, cost);
    forget_all();
    std::string said = run(1, "/dice 3");
    EXPECT_NE(said.find("You throw 3 dice and get a "), std::string::npos);
    EXPECT_NE(told(2).find("Ann throws 3 dice and gets a "), std::string::npos);
    EXPECT_EQ(ann->energy, 0);
    // Without the energy of an action nothing is thrown.
    EXPECT_EQ(run(1, "/dice 100"), "");

    struct target_case {
        const char *line;
        const char *answer;
    } cases[] = {
        {"/target 5", "Usage: /target (X) (Y) <from your position>"},
        {"/target -200 0", "Illegal position!"},
        {"/tar 2147483647 2147483647", "Illegal position!"},
        {"/tar -2147483648 0", "Illegal position!"},
    };
    for (const target_case &c : cases) {
        SCOPED_TRACE(c.line);
        ann->target_who = 5;
        EXPECT_NE(run(1, c.line).find(c.answer), std::string::npos);
        EXPECT_EQ(ann->target_who, 0);
    }
}

} // namespace
