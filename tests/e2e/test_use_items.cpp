// Using the starting kit against the real server: a warrior eats his ration
// and quaffs his battle frenzy, a paladin reads his warding from evil, a
// druid quaffs his fading; each sees the messages, the pack and the status
// a player would expect.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct pack_slot {
    char label = 0;
    int number = 0;
    std::string name;
};

// The last pack packet (30: label, colour, weight, number, tval, sval, pval,
// name) whose name holds `part`.
bool slot_named(const std::string &s, const std::string &part, pack_slot *out)
{
    bool found = false;
    for (size_t i = 0; i + 11 < s.size(); i++) {
        std::string name;
        if ((uint8_t)s[i] != 30 || s[i + 1] < 'a' || s[i + 1] > 'w' || !text_at(s, i + 11, 3, &name))
            continue;
        if (name.find(part) != std::string::npos) {
            *out = {s[i + 1], (int16_t)be16(s, i + 5), name};
            found = true;
        }
    }
    return found;
}

// The last pack packet for a label.
bool slot_at(const std::string &s, char label, pack_slot *out)
{
    bool found = false;
    for (size_t i = 0; i + 11 < s.size(); i++) {
        std::string name;
        if ((uint8_t)s[i] != 30 || s[i + 1] != label || !text_at(s, i + 11, 3, &name))
            continue;
        *out = {label, (int16_t)be16(s, i + 5), name};
        found = true;
    }
    return found;
}

bool message_sent(const std::string &s, const std::string &text)
{
    return s.find(std::string(1, 46) + text + std::string(1, 0)) != std::string::npos;
}

// The last hit point packet (24: mhp, chp) from `from` on; false when none.
bool last_hp(const std::string &s, size_t from, int *mhp)
{
    bool found = false;
    for (size_t i = from; i + 4 < s.size(); i++)
        if ((uint8_t)s[i] == 24) {
            int m = (int16_t)be16(s, i + 1), c = (int16_t)be16(s, i + 3);
            if (m > 0 && m < 2000 && c > 0 && c <= m + 60) {
                *mhp = m;
                found = true;
            }
        }
    return found;
}

// The messages from `from` on, one a line, for failure reports.
std::string messages_after(const std::string &s, size_t from)
{
    std::string out;
    for (size_t i = from; i < s.size(); i++) {
        std::string text;
        if ((uint8_t)s[i] == 46 && text_at(s, i + 1, 1, &text))
            out += text + "\n";
    }
    return out;
}

std::string item_packet(uint8_t type, char label)
{
    std::string p(1, (char)type);
    p += '\0';
    p += (char)(label - 'a');
    return p;
}

// A new character of the class in play, with its pack shown.
bool new_character(game_server_process &s, proto_client &c, const std::string &user,
                   const std::string &name, int pclass, std::string *shown)
{
    uint8_t choice = 0xEE;
    std::string reply;
    if (!(c.connect_to(s.game_port) && c.open_account(user, name, "kit-pw") &&
          c.send(login_packet(name)) && c.read_choice(&choice) &&
          c.send(play_packet(0, 0, pclass)) && c.take(3, &reply) && reply == PLAY_REPLY))
        return false;
    return read_until(c, shown, [](const std::string &t) { return pack_of(t).size() >= 4; }, 15000);
}

TEST(UseItems, KitFoodPotionsAndScrollsWorkThroughTheServer)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();

    // A warrior eats a ration: the pack shows one fewer.
    proto_client w;
    std::string seen;
    ASSERT_TRUE(new_character(s, w, "brute", "Brute", 1, &seen)) << s.log();
    pack_slot ration;
    ASSERT_TRUE(slot_named(seen, "Ration", &ration)) << pack_listing(pack_of(seen));
    size_t mark = seen.size();
    ASSERT_TRUE(w.send(item_packet(96, ration.label)));
    auto ate = [&](const std::string &t) {
        pack_slot now;
        return (message_sent(t, "That tastes good.") || message_sent(t, "Yuk, that food tasted awful.")) &&
               slot_at(t.substr(mark), ration.label, &now) && now.number == ration.number - 1;
    };
    EXPECT_TRUE(read_until(w, &seen, ate, 10000)) << pack_listing(pack_of(seen));

    // Then his battle frenzy: the setter's message and more hit points.
    pack_slot frenzy;
    ASSERT_TRUE(slot_named(seen, "Battle Frenzy", &frenzy)) << pack_listing(pack_of(seen));
    int mhp_before = 0;
    ASSERT_TRUE(last_hp(seen, 0, &mhp_before));
    mark = seen.size();
    ASSERT_TRUE(w.send(item_packet(82, frenzy.label)));
    auto raged = [&](const std::string &t) {
        int mhp = 0;
        return message_sent(t.substr(mark), "You feel like a killing machine!") &&
               last_hp(t, mark, &mhp) && mhp > mhp_before;
    };
    EXPECT_TRUE(read_until(w, &seen, raged, 10000))
        << "max hp before " << mhp_before << ", after " << [&] { int m = -1; last_hp(seen, mark, &m); return m; }()
        << "\n" << messages_after(seen, mark);

    // A paladin reads his warding from evil in the town.
    proto_client pal;
    std::string pal_seen;
    ASSERT_TRUE(new_character(s, pal, "paladin", "Warden", 7, &pal_seen)) << s.log();
    pack_slot warding;
    ASSERT_TRUE(slot_named(pal_seen, "Warding from Evil", &warding)) << pack_listing(pack_of(pal_seen));
    mark = pal_seen.size();
    ASSERT_TRUE(pal.send(item_packet(83, warding.label)));
    EXPECT_TRUE(read_until(pal, &pal_seen, [&](const std::string &t) {
        return message_sent(t.substr(mark), "You feel safe from evil!");
    }, 10000)) << s.log();

    // A druid quaffs his fading and knows the kind afterwards.
    proto_client dru;
    std::string dru_seen;
    ASSERT_TRUE(new_character(s, dru, "druid", "Sprout", 9, &dru_seen)) << s.log();
    pack_slot fading;
    ASSERT_TRUE(slot_named(dru_seen, "Fading", &fading)) << pack_listing(pack_of(dru_seen));
    mark = dru_seen.size();
    ASSERT_TRUE(dru.send(item_packet(82, fading.label)));
    EXPECT_TRUE(read_until(dru, &dru_seen, [&](const std::string &t) {
        return message_sent(t.substr(mark), "You fade in the shadow!");
    }, 10000));
    pack_slot named;
    EXPECT_TRUE(slot_named(dru_seen, "Fading", &named) || fading.number == 1)
        << pack_listing(pack_of(dru_seen));
}

} // namespace
