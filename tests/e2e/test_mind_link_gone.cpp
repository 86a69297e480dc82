// A mind link whose partner is not in the game, against the real server: the
// first packet that would have been copied to the partner ends the link, the
// player is told once, and the server goes on.
#include "core/protocol.h"
#include "e2e/road_client.h"
#include "player/account.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

std::string script_line(const std::string &text)
{
    packet_builder b;
    b.u8(PKT_ADMIN_BUILD).u16(9).text(text);
    return b.bytes;
}

std::string message(const std::string &text)
{
    return std::string(1, (char)PKT_MESSAGE) + text + std::string(1, '\0');
}

TEST(MindLinkGone, ALinkToACharacterNotInTheGameEndsWithOneMessage)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(prepare_account(s.dir.path, "Ada", ACC_ADMIN));
    uint8_t choice;
    typist ada;
    ASSERT_TRUE(enter_game_as(ada.c, s.game_port, "ada", "Ada", "Ada", &choice)) << s.log();

    // A link that copies the status packets and messages to a character id
    // nobody in the game has.
    ASSERT_TRUE(ada.c.send(
        script_line("player.esp_link_type=1 player.esp_link=987654 player.esp_link_flags=16")));
    ASSERT_TRUE(ada.c.send(script_line("msg_print(Ind, 'still here')")));
    EXPECT_TRUE(ada.shows(message("\xffREnding mind link."))) << s.log();
    EXPECT_TRUE(ada.shows(message("still here"))) << s.log();
    EXPECT_EQ(ada.all.find(message("\xffREnding mind link.")),
              ada.all.rfind(message("\xffREnding mind link.")))
        << "told once";
    ASSERT_TRUE(ada.c.send(script_line("msg_print(Ind, 'link ' .. player.esp_link)")));
    EXPECT_TRUE(ada.shows(message("link 0"))) << s.log();
}

} // namespace
