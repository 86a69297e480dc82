// The slash commands typed as chat lines: how a line is recognised and cut
// into words, and the players' commands.
#include "cmd/slash.h"
#include "core/enter_game.h"
#include "core/intern.h"
#include "data/config.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/player_turn.h"
#include "core/speed_tables.h"
#include "object/tval.h"
#include "player/target.h"
#include "world/view.h"
#include "social_fixture.h"
#include "support/fixtures.h"

#include <climits>

namespace {

// Each test gets its own request file in a temporary directory, opened once the world exists. The
// logs are closed before the world goes, and the directory, being a member, is still there at that
// time.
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
    // The first call to told throws away what was waiting for the player, so the text returned
    // belongs to this command alone and an empty string means that it said nothing.
    std::string run(int Ind, const std::string &line)
    {
        told(Ind);
        run_slash_command(Ind, line.c_str());
        return told(Ind);
    }
};

// The answer to a line that matches no command. An administrator's word typed by a player gets the
// same one, so it is not told apart from a word that does not exist.
const char *const COMMAND_LIST = "please type '/help' for detailed help.";

TEST_F(Slash, WordsAreRecognisedByPrefixInTheFixedOrder)
{
    player_type *ann = add_character("Ann");
    add_character("Bo");
    // The rows run in order on the same character, and some rely on the row before. The first
    // turns the ignoring of chat on and '/ic' turns it off, which shows that both reach the same
    // command. '/ig Bo' and '/ignore Bo' do the same for one player. '/igloo' also matches by its
    // first letters and, having no name after it, gets the usage text.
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
    // Each switch was thrown twice in the table, so both must be back where they began.
    EXPECT_EQ(ann->private_mode, 0);
    EXPECT_FALSE(ignores_player(1, 2));

    // The help file: '/he' and '/hello' are '/help'.
    for (const char *line : {"/help", "/he", "/hello", "/?"}) {
        SCOPED_TRACE(line);
        // Emptied for each word, or the file shown for the one before would let a failing word
        // pass.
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
    // The literal is split because B is a hexadecimal digit: written in one piece, it would be
    // read as part of the escape.
    EXPECT_NE(said.find("\xff" "BYou shout:"), std::string::npos);
    EXPECT_NE(told(2).find("You hear Ann shout!"), std::string::npos);
    said = run(1, "/sho Hello there");
    EXPECT_NE(said.find("You shout: Hello there"), std::string::npos);
    EXPECT_NE(told(2).find("Ann shouts: Hello there"), std::string::npos);

    // A request keeps to one line of the file whatever bytes the line holds.
    run(1, "/rfe fine idea");
    // The newline, the carriage return and the byte 0x7f each become a space. Otherwise the text
    // after the newline would stand in the file as a line of its own, without the writer's name
    // before it.
    run(1, std::string("/rfe a\nforged\rline\x7f."));
    // The file is closed so that all of its text is on disk before it is read, and opened again
    // afterwards.
    log_close_all();
    EXPECT_EQ(read_file(rfe_path), "[Ann] fine idea\n[Ann] a forged line .\n");
    open_rfe_file(rfe_path.c_str());
}

TEST_F(Slash, LongLinesManyWordsAndNumbers)
{
    // Numbers too large for 32 bits stop at the nearest limit and do not wrap. Reading ends at the
    // first character that is no digit, so "12abc" gives 12, and a sign alone or an empty word
    // gives 0.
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
    // Eleven numbers follow the word, and the command uses the first two as offsets from the
    // player. The target is therefore one column and one row away, and the surplus words change
    // nothing.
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
    // The energy is exactly one action's worth. The refused throws must leave all of it, and the
    // one that succeeds must bring it to 0, which sets up the silent refusal at the end.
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

    // The extreme numbers would overflow if added to the player's position before being checked,
    // so they have to be refused as positions like any other.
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
        // An old target is set first, so the 0 afterwards shows that a refused command clears it
        // and does not leave it standing.
        ann->target_who = 5;
        EXPECT_NE(run(1, c.line).find(c.answer), std::string::npos);
        EXPECT_EQ(ann->target_who, 0);
    }
}

TEST_F(Slash, RecallTargets)
{
    player_type *ann = add_character("Ann");
    ann->admin_wiz = 1; // no inscribed item needed
    // One number is a depth and two are a sector. A depth keeps sector 3,4 and goes into wz, with
    // 500 ft / 50 = 10 when feet are on. A sector sets wz to 0, and 70 wraps round a world of 64
    // sectors to 6. A negative number refuses the whole pair, so 70 is not taken from "70 -3". A
    // huge depth stops at INT16_MAX.
    struct recall_case {
        const char *line;
        int feet;
        int wx, wy, wz;
        const char *answer;
    } cases[] = {
        {"/recall 500", 1, 3, 4, 10, ""},
        {"/recall 12", 0, 3, 4, 12, ""},
        {"/rec 70 5", 0, 6, 5, 0, ""},
        // A sector outside the world is refused and changes nothing.
        {"/recall 70 -3", 0, 3, 4, 7, "There is no such sector of the world."},
        {"/recall -1 2", 0, 3, 4, 7, "There is no such sector of the world."},
        {"/recall 99999999999", 0, 3, 4, INT16_MAX, ""},
    };
    for (const recall_case &c : cases) {
        SCOPED_TRACE(c.line);
        ann->depth_in_feet = (int8_t)c.feet;
        ann->recall_pos.wx = 3;
        ann->recall_pos.wy = 4;
        ann->recall_pos.wz = 7;
        std::string said = run(1, c.line);
        // An empty answer in a row leaves the text unchecked; the three coordinates are compared
        // in every case.
        if (c.answer[0]) {
            EXPECT_NE(said.find(c.answer), std::string::npos);
        }
        EXPECT_EQ(ann->recall_pos.wx, c.wx);
        EXPECT_EQ(ann->recall_pos.wy, c.wy);
        EXPECT_EQ(ann->recall_pos.wz, c.wz);
    }
}

TEST_F(Slash, NotesKeepTheirLimits)
{
    // The three note tables are global, so they are cleared at the start, and again at the end for
    // the tests that follow.
    std::memset(player_notes, 0, sizeof player_notes);
    std::memset(party_notes, 0, sizeof party_notes);
    std::memset(guild_notes, 0, sizeof guild_notes);
    add_character("Ann");
    player_type *bo = add_character("Bo");
    EXPECT_NE(run(1, "/note").find("To clear all pending notes of yours, type: /note *"),
              std::string::npos);
    for (int i = 0; i < 3; i++)
        EXPECT_NE(run(1, "/note carl:hello " + std::to_string(i))
                      .find("Note for account 'carl' has been stored."),
                  std::string::npos);
    // The limit counts the notes of the writer, not those waiting for one account: the fourth is
    // refused although it goes to someone new.
    EXPECT_NE(run(1, "/note dora:four").find("maximum of 3 pending notes per player"),
              std::string::npos);
    EXPECT_NE(run(1, "/notes").find("You wrote 3 currently pending notes:"), std::string::npos);
    // A name without a text deletes the writer's own notes to that account instead of storing an
    // empty one.
    EXPECT_NE(run(1, "/note carl").find("Deleted 3 notes."), std::string::npos);
    // An administrator has no limit; '/note *' frees all of his.
    bo->admin_wiz = 1;
    for (int i = 0; i < 5; i++)
        run(2, "/note carl:x" + std::to_string(i));
    EXPECT_NE(run(2, "/note *").find("Deleted 5 notes."), std::string::npos);
    EXPECT_NE(run(2, "/notes").find("You didn't write any pending notes."), std::string::npos);

    // The party note is the party owner's: a member who owns none is refused.
    std::strcpy(party_table[1].name, "Lanterns");
    std::strcpy(party_table[1].owner, "Bo");
    Players_real[1]->party = 1;
    EXPECT_NE(run(1, "/notep meet at dawn").find("You aren't a party owner."), std::string::npos);
    bo->party = 1;
    EXPECT_NE(run(2, "/notep meet at dawn").find("Note has been stored."), std::string::npos);
    EXPECT_STREQ(party_notes[0].name, "Lanterns");
    EXPECT_STREQ(party_notes[0].text, "meet at dawn");

    // A full guild table refuses like the party one.
    std::strcpy(guild_table[1].name, "Smiths");
    // A guild knows its master by character id, while the party above knows its owner by name.
    guild_table[1].master = bo->id;
    for (group_note_type &n : guild_notes) {
        std::strcpy(n.name, "Other");
        std::strcpy(n.text, "taken");
    }
    EXPECT_NE(run(2, "/noteg hello").find("maximum of 10 pending guild notes"), std::string::npos);
    // Ann is refused for not being the master even though the table is full, so the right to write
    // is checked before the room.
    EXPECT_NE(run(1, "/noteg hello").find("You aren't a guild master."), std::string::npos);
    std::memset(player_notes, 0, sizeof player_notes);
    std::memset(party_notes, 0, sizeof party_notes);
    std::memset(guild_notes, 0, sizeof guild_notes);
}

TEST_F(Slash, FilesPetsAndRefusedDestruction)
{
    player_type *ann = add_character("Ann");
    ann->admin_wiz = 1;
    // A path that climbs up, an absolute path and a bare ".." are all refused before any file is
    // shown.
    for (const char *line : {"/less ../quorvex.cfg", "/less /etc/passwd", "/less .."}) {
        SCOPED_TRACE(line);
        ann->shown_file[0] = '\0';
        EXPECT_NE(run(1, line).find("Only a plain file name"), std::string::npos);
        EXPECT_EQ(ann->shown_file[0], '\0');
    }
    run(1, "/less news.txt");
    EXPECT_TRUE(string_has_suffix(ann->shown_file, "/news.txt"));
    ann->admin_wiz = 0;
    // The configuration is global, so the setting is put back after the check. With it off, a
    // player who is no administrator cannot use /less.
    int8_t saved_public = cfg.public_rfe;
    cfg.public_rfe = 0;
    EXPECT_NE(run(1, "/less news.txt").find("/less is not opened for use..."), std::string::npos);
    cfg.public_rfe = saved_public;

    // No account may have a pet unless the operator names it.
    std::strcpy(ann->accountname, "gravelock");
    EXPECT_NE(run(1, "/pet").find("Pet system is disabled."), std::string::npos);
    EXPECT_NE(run(1, "/unpet").find("whole town is looking"), std::string::npos);
    EXPECT_EQ(ann->has_pet, 0);

    // A stack the destruction refuses (keys are never destroyed) is passed
    // over: the command ends.
    reset_interned_strings();
    for (int i = 0; i < 3; i++) {
        ann->inventory[i].k_idx = 1;
        ann->inventory[i].tval = TV_KEY;
        ann->inventory[i].number = 5;
        ann->inventory[i].note = (uint16_t)intern_string("worthless");
    }
    ann->energy = 1000;
    run(1, "/dispose");
    EXPECT_EQ(ann->inventory[0].number, 5);
    // Three stacks were passed over, yet the command costs one action in all, not one for each
    // stack.
    EXPECT_EQ(ann->energy, 1000 - level_action_cost(&ann->wpos));
    // These slots were filled by hand, so they are emptied by hand before the world is torn down.
    for (int i = 0; i < 3; i++)
        ann->inventory[i] = object_type{};
}

TEST_F(Slash, TheRugbyGameIsJoinedOnTheSmallerTeamAndLeft)
{
    player_type *ann = add_character("Ann");
    player_type *bo = add_character("Bo");
    player_type *cy = add_character("Cy");
    // The game state is global and outlives the test, so it is saved here and put back at the end.
    // The value 0 means no game and 2 means one that can be joined.
    int32_t saved_state = ball_game_state;
    ball_game_state = 0;
    EXPECT_NE(run(1, "/play").find("There's no game going on!"), std::string::npos);
    EXPECT_EQ(ann->team, 0);

    ball_game_state = 2;
    EXPECT_NE(run(1, "/play").find("You have been added to the light red team!"), std::string::npos);
    EXPECT_NE(run(2, "/play").find("You have been added to the light blue team!"), std::string::npos);
    // A tie goes to red.
    std::string said = run(3, "/play");
    EXPECT_NE(said.find("There's a rugby game going on!"), std::string::npos);
    EXPECT_EQ(cy->team, 1);
    // The same word joins and leaves, depending on whether the player has a team. Team 1 is red
    // and team 2 is blue.
    EXPECT_NE(run(1, "/play").find("You are no more playing!"), std::string::npos);
    EXPECT_EQ(ann->team, 0);
    // Red and blue are one each now: Ann joins red again.
    run(1, "/play");
    EXPECT_EQ(ann->team, 1);
    EXPECT_EQ(bo->team, 2);
    ball_game_state = saved_state;
}

} // namespace
