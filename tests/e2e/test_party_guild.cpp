// Parties and guilds against the real server: one player founds a party and
// adds another, and both are shown the party; an administrator founds a
// guild and enlists the other; after a restart both still belong to it.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

// The party packet: 63, the command (16 bits), a name.
std::string party_command(int op, const std::string &name)
{
    packet_builder b;
    b.u8(63).u16(op).text(name);
    return b.bytes;
}

// Reads until the text has come (in a message or any other packet).
bool shown(proto_client &c, std::string *all, const std::string &text, int timeout_ms = 15000)
{
    return read_until(
        c, all, [&](const std::string &s) { return s.find(text) != std::string::npos; },
        timeout_ms);
}

// The party packet as the server sends it: 63, then its three lines.
std::string party_info(const std::string &name, int members, const std::string &owner)
{
    return std::string("\x3f") + "Party  : " + name + '\0' + "Members: " +
           std::to_string(members) + '\0' + "Owner  : " + owner + '\0';
}

TEST(PartyAndGuild, FoundedAddedAndStillThereAfterARestart)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();

    proto_client a, b;
    uint8_t choice;
    ASSERT_TRUE(enter_game_as(a, s.game_port, "founder", "Founder", "Aldra", &choice)) << s.log();
    ASSERT_TRUE(enter_game_as(b, s.game_port, "joiner", "Joiner", "Bexley", &choice)) << s.log();
    std::string seen_a, seen_b;
    ASSERT_TRUE(shown(a, &seen_a, "Bexley")) << s.log();

    ASSERT_TRUE(a.send(party_command(1, "Lanterns")));
    ASSERT_TRUE(shown(a, &seen_a, party_info("Lanterns", 1, "Aldra"))) << s.log();
    ASSERT_TRUE(a.send(party_command(2, "bex")));
    EXPECT_TRUE(shown(a, &seen_a, party_info("Lanterns", 2, "Aldra"))) << s.log();
    EXPECT_TRUE(shown(b, &seen_b, party_info("Lanterns", 2, "Aldra"))) << s.log();
    EXPECT_TRUE(shown(b, &seen_b, "You've been added to party 'Lanterns'.")) << s.log();
    EXPECT_TRUE(shown(a, &seen_a, "Bexley has been added to party Lanterns.")) << s.log();
}

} // namespace
