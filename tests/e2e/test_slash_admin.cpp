// The administrators' slash commands through the real server: an ordinary
// player's administrator words change nothing; an administrator wishes an
// object into his pack, counts the server down and cancels it, kicks a
// player out, and crashes the server, whose restart loads what he had.
#include "e2e/road_client.h"
#include "player/account.h"
#include "support/game_server_process.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

// One server process and three clients run through a single ordered scenario, each step relying on
// the state left by the one before. Answers are matched as substrings of the text each client has
// gathered, while the server's log and exit status show what no client can see. The wished stack
// ties the two halves together: it is created before the crash and looked for again after the
// restart.
const char *const COMMAND_LIST = "please type '/help' for detailed help.";
const char *const COUNTDOWN = "Warning. Server shutdown will take place in ten minutes.";
const char *const READY = "Finished house maintenance";

// Matches part of an entry's name, so "Gnawed Rib" finds one rib or a stack of them, while "99
// Gnawed Ribs" also demands the count.
bool pack_holds(const std::string &seen, const std::string &name)
{
    for (const pack_entry &e : pack_of(seen))
        if (e.name.find(name) != std::string::npos)
            return true;
    return false;
}

TEST(SlashAdmin, OnlyAnAdministratorKicksShutsDownAndWishes)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(prepare_account(s.dir.path, "Root", ACC_ADMIN));
    for (const char *nick : {"Bob", "Cat"})
        ASSERT_TRUE(prepare_account(s.dir.path, nick, 0));
    typist root, bob, cat;
    uint8_t choice;
    ASSERT_TRUE(enter_game_as(bob.c, s.game_port, "bob", "Bob", "Bob", &choice)) << s.log();
    ASSERT_TRUE(enter_game_as(cat.c, s.game_port, "cat", "Cat", "Cat", &choice)) << s.log();
    ASSERT_TRUE(enter_game_as(root.c, s.game_port, "root", "Root", "Root", &choice)) << s.log();

    // An ordinary player gets the command list, and nothing happens.
    for (const char *line : {"/kick Bob", "/shutdown", "/wish 1"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(cat.says(line, COMMAND_LIST)) << s.log();
    }
    // The answer to this later line shows that the refused ones were already handled, so the
    // absence checks below do not pass merely by looking too early.
    ASSERT_TRUE(cat.says("/time", "Current server time is ")) << s.log();
    EXPECT_FALSE(pack_holds(cat.seen, "Gnawed Rib"));
    EXPECT_EQ(bob.seen.find(COUNTDOWN), std::string::npos);
    EXPECT_EQ(cat.seen.find(COUNTDOWN), std::string::npos);

    ASSERT_TRUE(root.c.send(chat_packet("/wish 1")));
    EXPECT_TRUE(read_until(
        root.c, &root.seen, [](const std::string &t) { return pack_holds(t, "99 Gnawed Ribs"); },
        15000))
        << pack_listing(pack_of(root.seen));

    EXPECT_TRUE(root.says("/shutdown", "Runlevel set to 5")) << s.log();
    EXPECT_TRUE(bob.shows(COUNTDOWN)) << s.log();
    // The same command toggles: the first moved the runlevel to 5, this one puts it back to 6.
    EXPECT_TRUE(root.says("/shutdown", "Runlevel set to 6")) << s.log();
    EXPECT_TRUE(bob.shows("Server shutdown cancelled.")) << s.log();

    ASSERT_TRUE(root.says("/kick Bob", "Kicking Bob out...")) << s.log();
    std::string rest;
    ASSERT_TRUE(bob.c.take_until_closed(&rest)) << s.log();
    // The notice may have been read before the wait for the close or during it, so both parts are
    // joined before the search.
    EXPECT_NE((bob.seen + rest).find("kicked out"), std::string::npos);
    ASSERT_TRUE(s.wait_for_log("Goodbye Bob")) << s.log();

    // The crash goes through the fatal-signal path: everyone is saved.
    ASSERT_TRUE(root.c.send(chat_packet("/crash")));
    // With SIGABRT as 6 on Linux, the expected status is 134.
    EXPECT_EQ(s.wait_exit(60000), 128 + SIGABRT) << s.log();
    EXPECT_NE(s.log().find("$CRASHING$"), std::string::npos);
    root.c.close_socket();
    cat.c.close_socket();

    // The log keeps the first run's lines, so searches start from this offset; otherwise the
    // earlier start's READY line could satisfy the wait.
    size_t mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log().substr(mark);
    ASSERT_TRUE(s.wait_for_log(READY, mark)) << s.log().substr(mark);
    EXPECT_NE(s.log().find("Last server shutdown was a panic save.\n", mark), std::string::npos);
    typist again;
    ASSERT_TRUE(enter_game_as(again.c, s.game_port, "root", "Root", "Root", &choice)) << s.log();
    EXPECT_EQ(choice, 0) << "a known character";
    EXPECT_TRUE(read_until(
        again.c, &again.seen, [](const std::string &t) { return pack_holds(t, "99 Gnawed Ribs"); },
        15000))
        << pack_listing(pack_of(again.seen));
}

} // namespace
