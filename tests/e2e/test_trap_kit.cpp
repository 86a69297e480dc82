// A rogue sets a monster trap against the real server: the skill request
// names his trapping kit and a potion; a kit for potions takes one and
// leaves his pack, a kit for shots takes none, and slots outside the pack
// change nothing. New rogues carry one kit or the other at random.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include "player/race_class.h"

#include <gtest/gtest.h>

namespace {

// The skill request: kind, then p1 to p5 (%c%hd%hd%c%hd%hd); kind 10 sets a
// trap from slots p1 and p2, kind 8 tells the dodge chance.
std::string skill_packet(int kind, int kit_slot, int load_slot)
{
    std::string s;
    s.push_back((char)155);
    s.push_back((char)kind);
    s.push_back((char)((kit_slot >> 8) & 0xFF));
    s.push_back((char)(kit_slot & 0xFF));
    s.push_back((char)((load_slot >> 8) & 0xFF));
    s.push_back((char)(load_slot & 0xFF));
    s.append(5, '\0');
    return s;
}

int slot_of(const std::vector<pack_entry> &pack, const std::string &part)
{
    for (const pack_entry &e : pack)
        if (e.name.find(part) != std::string::npos)
            return e.label - 'a';
    return -1;
}

TEST(TrapKit, ARogueSetsATrapFromHisKitAndAPotion)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    // New rogues carry either kit; a few characters show both kinds.
    bool saw_potion_kit = false, saw_shot_kit = false;
    for (int n = 0; n < 40 && !(saw_potion_kit && saw_shot_kit); n++) {
        SCOPED_TRACE(n);
        proto_client c;
        uint8_t choice = 0xEE;
        std::string reply, shown;
        std::string name = "Rogue" + std::string(1, (char)('a' + n % 26)) + std::string(n / 26, 'x');
        ASSERT_TRUE(c.connect_to(s.game_port) && c.open_account("trapper" + std::to_string(n),
                                                                "Trapper" + std::to_string(n), "kit-pw") &&
                    c.send(login_packet(name)) && c.read_choice(&choice) &&
                    c.send(play_packet(0, 0, CLASS_ROGUE)) && c.take(3, &reply) &&
                    reply == PLAY_REPLY)
            << s.log();
        read_until(c, &shown, [](const std::string &t) { return pack_of(t).size() >= 4; }, 15000);
        std::vector<pack_entry> before = pack_of(shown);
        int potion_kit = slot_of(before, "Tripwire Dart");
        int shot_kit = slot_of(before, "Sling");
        int potion = slot_of(before, "Potion");
        ASSERT_GE(potion, 0) << pack_listing(before);
        ASSERT_TRUE(potion_kit >= 0 || shot_kit >= 0) << pack_listing(before);
        // New characters arrive on one spot: once a trap stands there, a
        // second one cannot be set.
        if (shot_kit < 0 && saw_potion_kit)
            continue;
        // Slots outside the pack are refused without a change, and so is a
        // kit for shots with a potion. The dodge chance answered after them
        // shows they were done.
        ASSERT_TRUE(c.send(skill_packet(10, 23, potion)) && c.send(skill_packet(10, -1, potion)) &&
                    c.send(skill_packet(10, potion, potion)));
        if (shot_kit >= 0) {
            saw_shot_kit = true;
            ASSERT_TRUE(c.send(skill_packet(10, shot_kit, potion)));
        }
        ASSERT_TRUE(c.send(skill_packet(8, 0, 0)));
        std::string refused;
        ASSERT_TRUE(read_until(
            c, &refused, [](const std::string &t) { return t.find("dodg") != std::string::npos; },
            15000));
        EXPECT_EQ(pack_of(shown + refused), before) << pack_listing(pack_of(shown + refused));
        if (shot_kit >= 0)
            continue;
        saw_potion_kit = true;
        shown += refused;
        ASSERT_TRUE(c.send(skill_packet(10, potion_kit, potion)));
        std::string more;
        std::string potion_name;
        for (const pack_entry &e : before)
            if (e.label - 'a' == potion)
                potion_name = e.name;
        read_until(c, &more,
                   [&](const std::string &t) {
                       return slot_of(pack_of(shown + t), "Tripwire Dart") < 0;
                   },
                   15000);
        std::vector<pack_entry> after = pack_of(shown + more);
        EXPECT_LT(slot_of(after, "Tripwire Dart"), 0) << pack_listing(after);
        bool same_potions = false;
        for (const pack_entry &e : after)
            same_potions |= e.name == potion_name;
        EXPECT_FALSE(same_potions) << pack_listing(after);
        EXPECT_EQ(after.size() + (potion_name.find(" Potions") == std::string::npos ? 2 : 1),
                  before.size())
            << pack_listing(after);
    }
    EXPECT_TRUE(saw_potion_kit);
}

} // namespace
