// The starting kit's enchanted items against the real server: a new archer
// carries a lantern of the night watch, and the gift character (named in the
// configuration) a stack of the master brewer's ale.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

bool new_character_pack(game_server_process &s, const std::string &user, const std::string &nick,
                        const std::string &name, int pclass, std::vector<pack_entry> *pack)
{
    proto_client c;
    uint8_t choice = 0xEE;
    std::string reply;
    if (!(c.connect_to(s.game_port) && c.open_account(user, nick, "kit-pw") &&
          c.send(login_packet(name)) && c.read_choice(&choice) &&
          c.send(play_packet(0, 0, pclass)) && c.take(3, &reply) && reply == PLAY_REPLY))
        return false;
    std::string shown;
    read_until(c, &shown, [](const std::string &s) { return pack_of(s).size() >= 4; }, 15000);
    *pack = pack_of(shown);
    return !pack->empty();
}

bool carries(const std::vector<pack_entry> &pack, const std::string &part)
{
    for (const pack_entry &e : pack)
        if (e.name.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(MagicKit, ArcherAndGiftCharacterCarryTheirEnchantedItems)
{
    game_server_process s;
    s.extra_config = "GIFT_CHARACTER_NAME = \"Giftee\"\n";
    ASSERT_TRUE(s.start()) << s.log();

    std::vector<pack_entry> archer;
    ASSERT_TRUE(new_character_pack(s, "bowyer", "Bowyer", "Fletch", 6, &archer)) << s.log();
    EXPECT_TRUE(carries(archer, "of the Night Watch")) << pack_listing(archer);

    std::vector<pack_entry> gift;
    ASSERT_TRUE(new_character_pack(s, "giver", "Giver", "Giftee", 0, &gift)) << s.log();
    EXPECT_TRUE(carries(gift, "of the Master Brewer")) << pack_listing(gift);
    EXPECT_FALSE(carries(archer, "of the Master Brewer")) << pack_listing(archer);
}

} // namespace
