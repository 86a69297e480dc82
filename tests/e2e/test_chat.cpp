// Chat routing against the real server with three players: private lines,
// ignoring, public and party lines, and the spam control.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

struct chatter {
    proto_client c;
    std::string seen;

    bool shows(const std::string &text, int timeout_ms = 15000)
    {
        return read_until(
            c, &seen, [&](const std::string &s) { return s.find(text) != std::string::npos; },
            timeout_ms);
    }
    // Whether the text came before the marker line, which must come.
    bool had_before(const std::string &text, const std::string &marker)
    {
        if (!shows(marker))
            return true;
        size_t at = seen.find(marker);
        bool had = seen.substr(0, at).find(text) != std::string::npos;
        seen.erase(0, at + marker.size());
        return had;
    }
};

// A public line as shown, after the sender's colour.
std::string public_line(const std::string &name, const std::string &text)
{
    return "[" + name + "] \xff" "B" + text;
}

TEST(ChatRouting, PrivatePublicPartyIgnoredAndSpam)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    // Validated accounts: an account not yet validated may talk only in
    // public.
    for (const char *nick : {"Alice", "Bob", "Carol"})
        ASSERT_TRUE(prepare_account(s.dir.path, nick, 0));
    chatter alice, bob, carol;
    uint8_t choice;
    ASSERT_TRUE(enter_game_as(alice.c, s.game_port, "alice", "Alice", "Alice", &choice)) << s.log();
    ASSERT_TRUE(enter_game_as(bob.c, s.game_port, "bob", "Bob", "Bob", &choice)) << s.log();
    ASSERT_TRUE(enter_game_as(carol.c, s.game_port, "carol", "Carol", "Carol", &choice)) << s.log();

    // A public line reaches all three, the sender too.
    ASSERT_TRUE(alice.c.send(chat_packet("hello all")));
    for (chatter *x : {&alice, &bob, &carol})
        EXPECT_TRUE(x->shows(public_line("Alice", "hello all"))) << s.log();

    // A private line reaches the target and the sender only.
    const std::string hi = "\xffg[Bob:Alice]  hi";
    // Her next public line marks where it would have come.
    ASSERT_TRUE(alice.c.send(chat_packet("Bob: hi")));
    ASSERT_TRUE(alice.c.send(chat_packet("mark one")));
    EXPECT_TRUE(alice.had_before(hi, public_line("Alice", "mark one")));
    EXPECT_TRUE(bob.had_before(hi, public_line("Alice", "mark one")));
    EXPECT_FALSE(carol.had_before(hi, public_line("Alice", "mark one")));

    // A party line reaches the party only.
    ASSERT_TRUE(alice.c.send(party_command(1, "Lanterns")));
    ASSERT_TRUE(alice.c.send(party_command(2, "Bob")));
    ASSERT_TRUE(bob.shows("You've been added to party 'Lanterns'.")) << s.log();
    const std::string team = "\xffG[Lanterns:Alice] team";
    ASSERT_TRUE(alice.c.send(chat_packet("!:team")));
    ASSERT_TRUE(alice.c.send(chat_packet("mark two")));
    EXPECT_TRUE(alice.had_before(team, public_line("Alice", "mark two")));
    EXPECT_TRUE(bob.had_before(team, public_line("Alice", "mark two")));
    EXPECT_FALSE(carol.had_before(team, public_line("Alice", "mark two")));

    // Once Bob ignores Alice, her private line reaches nobody but her own
    // echo, and her public lines no longer reach him.
    ASSERT_TRUE(bob.c.send(chat_packet("/ignore Alice")));
    ASSERT_TRUE(bob.shows("Alice")) << s.log();
    const std::string psst = "\xffg[Bob:Alice]  psst";
    ASSERT_TRUE(alice.c.send(chat_packet("Bob: psst")));
    ASSERT_TRUE(alice.c.send(chat_packet("still here")));
    // Once she has her own lines back, the others' have been sent too.
    EXPECT_TRUE(alice.had_before(psst, public_line("Alice", "still here")));
    ASSERT_TRUE(carol.c.send(chat_packet("mark three")));
    for (chatter *x : {&bob, &carol}) {
        x->shows(public_line("Carol", "mark three"));
        std::string upto = x->seen.substr(0, x->seen.find(public_line("Carol", "mark three")));
        EXPECT_EQ(upto.find("psst"), std::string::npos);
        EXPECT_EQ(upto.find(public_line("Alice", "still here")) == std::string::npos, x == &bob);
    }

    // Thirteen lines within five seconds of the last check warn; the first
    // check measures from the arrival, so two rounds make sure of one.
    for (int i = 0; i < 26; i++)
        ASSERT_TRUE(carol.c.send(chat_packet("line " + std::to_string(i))));
    EXPECT_TRUE(carol.shows("\xffyPlease don't spam the server")) << s.log();
}

} // namespace
