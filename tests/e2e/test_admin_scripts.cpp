// Script lines through the real server: an administrator's line runs with
// the script packages open and its message reaches him; a script error comes
// back to him as "LUA:" lines; an ordinary player's line runs nothing.
#include "core/protocol.h"
#include "e2e/road_client.h"
#include "player/account.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

constexpr int16_t SCRIPT_LINE = 9;

std::string script_line(const std::string &text)
{
    packet_builder b;
    b.u8(PKT_ADMIN_BUILD).u16((uint16_t)SCRIPT_LINE).text(text);
    return b.bytes;
}

std::string message(const std::string &text)
{
    return std::string(1, (char)PKT_MESSAGE) + text + std::string(1, '\0');
}

TEST(AdminScripts, AnAdministratorsLineRunsAndItsErrorsComeBack)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(prepare_account(s.dir.path, "Ada", ACC_ADMIN));
    ASSERT_TRUE(prepare_account(s.dir.path, "Pip", 0));
    uint8_t choice;

    typist ada;
    ASSERT_TRUE(enter_game_as(ada.c, s.game_port, "ada", "Ada", "Ada", &choice)) << s.log();
    typist pip;
    ASSERT_TRUE(enter_game_as(pip.c, s.game_port, "pip", "Pip", "Pip", &choice)) << s.log();

    // The line sees the packages: the player table, the spells and random
    // packages' functions and the player's own record.
    ASSERT_TRUE(ada.c.send(script_line("msg_print(Ind, 'hi')")));
    EXPECT_TRUE(ada.shows(message("hi"))) << s.log();
    // (A line is at most 79 bytes.)
    ASSERT_TRUE(ada.c.send(script_line("t = rand_range(3, 3) .. type(new_school) .. NumPlayers")));
    ASSERT_TRUE(ada.c.send(script_line("msg_print(Ind, 'seen ' .. t .. string.char(player.name[1]))")));
    EXPECT_TRUE(ada.shows(message("seen 3function2A"))) << s.log();

    // A script error reaches the administrator as LUA: lines.
    ASSERT_TRUE(ada.c.send(script_line("error('boom' .. 7)")));
    EXPECT_TRUE(ada.shows("\xffvLUA: ")) << s.log();
    EXPECT_TRUE(ada.shows("boom7")) << s.log();

    // An ordinary player's line runs nothing: the server refuses it.
    size_t mark = s.log().size();
    ASSERT_TRUE(pip.c.send(script_line("msg_print(Ind, 'pip ran'); msg_admin('pip reached the admins')")));
    EXPECT_TRUE(s.wait_for_log("Refused building operation 9 from Pip", mark)) << s.log();
    // Ada's next line is read after the refusal, so anything Pip's line
    // had sent her would come before its answer.
    ASSERT_TRUE(ada.c.send(script_line("msg_print(Ind, 'after pip')")));
    ada.seen.clear();
    EXPECT_TRUE(read_until(
        ada.c, &ada.seen, [](const std::string &all) { return all.find(message("after pip")) != std::string::npos; },
        15000))
        << s.log();
    EXPECT_EQ(ada.seen.find("pip reached the admins"), std::string::npos);
    // Whatever the server had sent Pip is in his socket by now.
    EXPECT_FALSE(pip.shows("pip ran", 200));
}

} // namespace
