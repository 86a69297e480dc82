// Parties and guilds against the real server: one player founds a party and
// adds another, and both are shown the party; an administrator founds a
// guild and enlists the other; after a restart both still belong to it.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The guild packet: 153, the command (16 bits), a name.
std::string guild_command(int op, const std::string &name)
{
    packet_builder b;
    b.u8(153).u16(op).text(name);
    return b.bytes;
}

bool has_guild_key(const std::string &s)
{
    std::vector<pack_entry> pack = pack_of(s);
    return std::any_of(pack.begin(), pack.end(), [](const pack_entry &e) {
        return e.name.find("Guild Hall Key") != std::string::npos;
    });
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
    a.close_socket();
    ASSERT_TRUE(s.wait_for_log("Goodbye Aldra(")) << s.log();

    // An administrator (his character's name is not his account's) founds
    // a guild and enlists the other player.
    ASSERT_TRUE(prepare_account(s.dir.path, "Wiz", ACC_ADMIN));
    {
        proto_client w;
        ASSERT_TRUE(enter_game_as(w, s.game_port, "wizacct", "Wiz", "Ostrel", &choice)) << s.log();
        std::string seen_w;
        ASSERT_TRUE(w.send(guild_command(1, "Smiths")));
        ASSERT_TRUE(shown(w, &seen_w, "A new guild 'Smiths' has been created.")) << s.log();
        EXPECT_TRUE(read_until(w, &seen_w, has_guild_key, 15000)) << s.log();
        ASSERT_TRUE(w.send(guild_command(2, "Bexley")));
        EXPECT_TRUE(shown(b, &seen_b, "You've been added to 'Smiths'.")) << s.log();
        EXPECT_TRUE(shown(w, &seen_w, "Bexley has been added to Smiths.")) << s.log();
        w.close_socket();
        ASSERT_TRUE(s.wait_for_log("Goodbye Ostrel(")) << s.log();
    }
    b.close_socket();
    ASSERT_TRUE(s.wait_for_log("Goodbye Bexley(")) << s.log();

    // Stopped with everything saved, and started again.
    EXPECT_EQ(s.console_command(16), 16);
    EXPECT_NE(s.wait_exit(), -1);
    size_t mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log();

    proto_client w, m;
    ASSERT_TRUE(enter_game_as(w, s.game_port, "wizacct", "Wiz", "Ostrel", &choice)) << s.log();
    EXPECT_EQ(choice, 0);
    ASSERT_TRUE(enter_game_as(m, s.game_port, "joiner", "Joiner", "Bexley", &choice)) << s.log();
    EXPECT_EQ(choice, 0);
    std::string seen_w, seen_m;
    EXPECT_TRUE(read_until(w, &seen_w, has_guild_key, 15000)) << s.log().substr(mark);
    ASSERT_TRUE(w.send(guild_command(1, "Tanners")));
    EXPECT_TRUE(shown(w, &seen_w, "You already belong to a guild!")) << s.log().substr(mark);
    // He still belongs to the party as well.
    EXPECT_TRUE(shown(m, &seen_m, party_info("Lanterns", 2, "Aldra"))) << s.log().substr(mark);
    ASSERT_TRUE(m.send(guild_command(4, "")));
    EXPECT_TRUE(shown(m, &seen_m, "You have been removed from your guild.")) << s.log().substr(mark);
    EXPECT_TRUE(shown(w, &seen_w, "Bexley has left the guild.")) << s.log().substr(mark);
}

} // namespace
