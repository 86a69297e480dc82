// The dungeon master's player and level commands against the real server:
// an administrator broadcasts, asks who plays, statics and unstatics his
// level, and strikes another player down.
#include "core/protocol.h"
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

// True once the bytes read so far hold both a depth packet and a pack listing with at least one
// entry; the test uses it to tell that a player has entered.
bool shown_map(const std::string &s)
{
    depth_info d;
    return last_depth(s, &d) && !pack_of(s).empty();
}

// The first character of text picks the command and the rest is its argument: "EPip" is E for the
// player Pip.
std::string dm_packet(int16_t op, const std::string &text)
{
    packet_builder b;
    b.u8(PKT_ADMIN_BUILD).u16((uint16_t)op).text(text);
    return b.bytes;
}

// The search covers everything gathered in seen, so a text that came earlier matches at once; each
// awaited text must therefore be a new one.
bool shows(proto_client &c, std::string *seen, const std::string &text)
{
    return read_until(
        c, seen, [&](const std::string &s) { return s.find(text) != std::string::npos; }, 15000);
}

TEST(DmCommands, BroadcastPresenceStaticAndADivineBolt)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(prepare_account(s.dir.path, "Ada", ACC_ADMIN));
    ASSERT_TRUE(prepare_account(s.dir.path, "Pip", 0));
    uint8_t choice;
    proto_client pip, ada;
    std::string pip_seen, ada_seen;
    ASSERT_TRUE(enter_game_as(pip, s.game_port, "pip", "Pip", "Pip", &choice)) << s.log();
    // Pip must be in the game before Ada broadcasts, or he would miss the line.
    ASSERT_TRUE(read_until(pip, &pip_seen, shown_map, 15000)) << s.log();
    ASSERT_TRUE(enter_game_as(ada, s.game_port, "ada", "Ada", "Ada", &choice)) << s.log();
    ASSERT_TRUE(read_until(ada, &ada_seen, shown_map, 15000)) << s.log();

    // A broadcast is plain text, never a format.
    ASSERT_TRUE(ada.send(dm_packet(5, "BHear ye %s %d %n")));
    EXPECT_TRUE(shows(pip, &pip_seen, "Hear ye %s %d %n")) << s.log();

    ASSERT_TRUE(ada.send(dm_packet(5, "EPip")));
    EXPECT_TRUE(shows(ada, &ada_seen, "Pip is currently playing")) << s.log();

    ASSERT_TRUE(ada.send(dm_packet(1, "s")));
    EXPECT_TRUE(shows(ada, &ada_seen, "The level has been staticed.")) << s.log();
    ASSERT_TRUE(ada.send(dm_packet(1, "u")));
    EXPECT_TRUE(shows(ada, &ada_seen, "The level has been unstaticed.")) << s.log();

    // An ordinary player's level command is refused and logged.
    ASSERT_TRUE(pip.send(dm_packet(5, "kAda")));
    // Waiting for the log line here makes sure the refusal is over before Pip is struck down and
    // his connection ends.
    ASSERT_TRUE(s.wait_for_log("Refused building operation 5 from Pip")) << s.log();

    ASSERT_TRUE(ada.send(dm_packet(5, "kPip")));
    EXPECT_TRUE(shows(pip, &pip_seen, "You are hit by a bolt from the blue!")) << s.log();
    std::string rest;
    ASSERT_TRUE(pip.take_until_closed(&rest)) << s.log();
    // The quit reason may be split between what was already read and the rest, so both are joined
    // before the search.
    pip_seen += rest;
    EXPECT_NE(pip_seen.find("Killed by divine wrath ("), std::string::npos) << "the quit reason";
    ada.close_socket();
}

} // namespace
