// The starting kit's enchanted items against the real server: a new archer
// carries a lantern of the night watch, and the gift character (named in the
// configuration) a stack of the master brewer's ale. An administrator's kit
// holds spell books and the everburning lamp.
#include "e2e/road_client.h"
#include "object/tval.h"
#include "player/account.h"
#include "player/player.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

#include <map>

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

// The tval and sval of the last pack packet (30: label, colour, weight,
// number, tval, sval, pval, name) of each label, by label.
std::map<char, std::pair<int, int>> pack_kinds(const std::string &s)
{
    std::map<char, std::pair<int, int>> kinds;
    for (size_t i = 0; i + 11 < s.size(); i++) {
        std::string name;
        if ((uint8_t)s[i] != 30 || s[i + 1] < 'a' || s[i + 1] > 'w' ||
            !text_at(s, i + 11, 3, &name))
            continue;
        if (name == "(nothing)")
            kinds.erase(s[i + 1]);
        else
            kinds[s[i + 1]] = {(uint8_t)s[i + 7], (uint8_t)s[i + 8]};
    }
    return kinds;
}

// There are more book kinds than the pack holds: the lamp keeps its place,
// the books fill the pack but for four slots, for what the game hands over
// later.
TEST(MagicKit, AnAdministratorCarriesSpellBooksAndTheEverburningLamp)
{
    game_server_process s;
    ASSERT_TRUE(prepare_account(s.dir.path, "Keeper", ACC_ADMIN));
    ASSERT_TRUE(s.start()) << s.log();
    proto_client c;
    uint8_t choice = 0xEE;
    ASSERT_TRUE(enter_game_as(c, s.game_port, "keeper", "Keeper", "Warden", &choice)) << s.log();
    ASSERT_TRUE(s.wait_for_log("objects of the administrators' kit do not fit into the pack of Warden"))
        << s.log();
    // The lamp is carried last, the pack list comes whole after the entry.
    std::string shown;
    auto lamp_shown = [](const std::string &all) {
        for (const auto &[label, kind] : pack_kinds(all))
            if (kind == std::pair<int, int>(TV_LITE, SV_LITE_EVERBURNING))
                return true;
        return false;
    };
    ASSERT_TRUE(read_until(c, &shown, lamp_shown, 15000)) << pack_listing(pack_of(shown)) << s.log();
    read_until(c, &shown, [](const std::string &) { return false; }, 500);
    int books = 0, lamps = 0;
    for (const auto &[label, kind] : pack_kinds(shown)) {
        books += kind.first == TV_BOOK;
        lamps += kind == std::pair<int, int>(TV_LITE, SV_LITE_EVERBURNING);
    }
    EXPECT_EQ(lamps, 1) << pack_listing(pack_of(shown));
    EXPECT_EQ(pack_kinds(shown).size(), (size_t)INVEN_PACK - 4) << pack_listing(pack_of(shown));
    EXPECT_GE(books, INVEN_PACK - 6) << pack_listing(pack_of(shown));
}

} // namespace
