// The inventory commands, throwing, firing, the light and looking through the
// real server: in a test copy of the start town with a harmless slime three
// grids east of the arrival spot, a new warrior drops his kit weapon, picks
// it up, wields it, takes it off and throws it at the slime, wields a kit
// torch and refills it from the others, and looks at the slime; a saved
// character given a sling and bullets targets the slime and fires at it. The
// client reads the messages, the pack and equipment packets, the map, the
// health bar and the target line a player would see.
#include "e2e/fight_town.h"
#include "e2e/saved_fighter.h"
#include "e2e/town_walker.h"

#include "core/connection.h"
#include "core/log.h"
#include "data/config.h"
#include "data/init.h"
#include "data/paths.h"
#include "data/player_file.h"
#include "data/server_state.h"
#include "data/text_files.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/tval.h"
#include "player/player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

using fight_town::health_bar_after;

struct slot_info {
    char label = 0;
    int number = 0;
    int tval = -1;
};

// The last pack (30) or equipment (31) packet whose tval is that one, from
// `from` on; the label 0 when none.
slot_info last_slot_of_tval(const std::string &s, uint8_t type, int tval, size_t from = 0)
{
    slot_info found;
    for (size_t i = from; i + 11 < s.size(); i++) {
        std::string name;
        if ((uint8_t)s[i] != type || s[i + 1] < 'a' || s[i + 1] > 'w' || !text_at(s, i + 11, 3, &name))
            continue;
        if ((uint8_t)s[i + 7] == tval && name != "(nothing)")
            found = {s[i + 1], (int16_t)be16(s, i + 5), tval};
        else if (found.label == s[i + 1])
            found = {};
    }
    return found;
}

std::string item_packet(uint8_t type, char label)
{
    packet_builder p;
    p.u8(type).u16((uint16_t)(label - 'a'));
    return p.bytes;
}

constexpr uint8_t PACK = 30, EQUIP = 31;
constexpr int TV_SWORD_KIND = 23, TV_LIGHT_KIND = 39, TV_SHOT_KIND = 16;

TEST(MissilesInTown, KitWeaponTorchesAndLookThroughTheServer)
{
    game_server_process s;
    // Armour 1: the throw hits but for the sure miss. The slime stays where
    // it is (no blows of retaliation) and lives through the throw.
    ASSERT_TRUE(fight_town::write_fight_town(s.dir.file("lib"), 1, "60d10", " | NEVER_MOVE"));
    s.copy_library = false;
    // A validated account: new accounts may not drop items.
    ASSERT_TRUE(prepare_account(s.dir.path, "Thrower", 0));
    ASSERT_TRUE(s.start()) << s.log();
    walker w(s);
    ASSERT_TRUE(w.enter("thrower", "Thrower", "Hurler")) << s.log();
    ASSERT_TRUE(w.read_for([&] { return last_slot_of_tval(w.seen, PACK, TV_LIGHT_KIND).label; }, 10000))
        << pack_listing(pack_of(w.seen));
    auto wait_text = [&](size_t mark, const std::string &text) {
        return w.read_for([&] { return w.seen.find(text, mark) != std::string::npos; }, 5000);
    };

    // Drop the kit weapon, then pick it up again.
    slot_info sword = last_slot_of_tval(w.seen, PACK, TV_SWORD_KIND);
    ASSERT_NE(sword.label, 0) << pack_listing(pack_of(w.seen));
    size_t mark = w.seen.size();
    packet_builder drop;
    drop.u8(74).u16((uint16_t)(sword.label - 'a')).u16(1);
    ASSERT_TRUE(w.c.send(drop.bytes));
    ASSERT_TRUE(wait_text(mark, "Dropped")) << w.seen.substr(mark);
    ASSERT_TRUE(w.read_for([&] { return !last_slot_of_tval(w.seen, PACK, TV_SWORD_KIND).label; }, 5000))
        << "the pack still shows the weapon";
    mark = w.seen.size();
    packet_builder stay;
    stay.u8(76);
    ASSERT_TRUE(w.c.send(stay.bytes));
    ASSERT_TRUE(w.read_for([&] { return last_slot_of_tval(w.seen, PACK, TV_SWORD_KIND, mark).label; }, 5000))
        << "the weapon did not come back into the pack";

    // Wield it: the equipment shows it; take it off again for the throw.
    sword = last_slot_of_tval(w.seen, PACK, TV_SWORD_KIND);
    mark = w.seen.size();
    ASSERT_TRUE(w.c.send(item_packet(88, sword.label)));
    ASSERT_TRUE(wait_text(mark, "You are wielding")) << w.seen.substr(mark);
    ASSERT_TRUE(w.read_for([&] { return last_slot_of_tval(w.seen, EQUIP, TV_SWORD_KIND, mark).label; }, 5000));
    mark = w.seen.size();
    ASSERT_TRUE(w.c.send(item_packet(85, 'a' + 24)));
    ASSERT_TRUE(wait_text(mark, "You were wielding")) << w.seen.substr(mark);
    // The message may come before the pack line that shows where it went.
    ASSERT_TRUE(w.read_for([&] { return last_slot_of_tval(w.seen, PACK, TV_SWORD_KIND, mark).label; }, 5000))
        << "the weapon taken off did not come into the pack";

    // Throw it east at the slime: the hit and the health bar come back.
    sword = last_slot_of_tval(w.seen, PACK, TV_SWORD_KIND);
    ASSERT_NE(sword.label, 0);
    mark = w.seen.size();
    packet_builder th;
    th.u8(87).u8(6).u16((uint16_t)(sword.label - 'a'));
    ASSERT_TRUE(w.c.send(th.bytes));
    bool hit = w.read_for(
        [&] {
            return w.seen.find("hits the", mark) != std::string::npos ||
                   w.seen.find("finds a mark", mark) != std::string::npos;
        },
        5000);
    // One throw in twenty misses whatever the armour (the sure miss): the
    // weapon then lies by the slime without a word, and there is no health
    // bar to see. The throw itself shows in the pack below, whose line may
    // come after the message and the health bar.
    if (hit) {
        EXPECT_TRUE(w.read_for([&] { return health_bar_after(w.seen, mark); }, 3000));
    }
    EXPECT_TRUE(w.read_for([&] { return !last_slot_of_tval(w.seen, PACK, TV_SWORD_KIND).label; }, 5000))
        << "the weapon stayed in the pack";

    // Wield a torch and refill it from another.
    slot_info torch = last_slot_of_tval(w.seen, PACK, TV_LIGHT_KIND);
    ASSERT_NE(torch.label, 0);
    int torches = torch.number;
    mark = w.seen.size();
    ASSERT_TRUE(w.c.send(item_packet(88, torch.label)));
    ASSERT_TRUE(wait_text(mark, "Your light source is")) << w.seen.substr(mark);
    if (torches > 1) {
        torch = last_slot_of_tval(w.seen, PACK, TV_LIGHT_KIND);
        mark = w.seen.size();
        ASSERT_TRUE(w.c.send(item_packet(97, torch.label)));
        ASSERT_TRUE(wait_text(mark, "You combine the torches.")) << w.seen.substr(mark);
        EXPECT_TRUE(w.read_for(
            [&] {
                slot_info now = last_slot_of_tval(w.seen, PACK, TV_LIGHT_KIND, mark);
                return now.label && now.number == torches - 2;
            },
            5000) || torches == 2)
            << "the pack does not show one torch fewer";
    }

    // Look: the slime is described with its level on the target line.
    mark = w.seen.size();
    packet_builder look;
    look.u8(78).u8(0);
    ASSERT_TRUE(w.c.send(look.bytes));
    EXPECT_TRUE(wait_text(mark, "(Lv ")) << w.seen.substr(mark);
}

const char *const SLINGER = "Slinger";

// Run by the engine in a process of its own inside the stopped server's run
// directory: the saved slinger gets a leather sling and twenty clay sling
// bullets in his quiver. Exits 0 on success.
[[noreturn]] void arm_saved_slinger()
{
    open_saved_world();
    player_type *p = load_saved_character(SLINGER);
    int sling = find_kind_index(TV_BOW, SV_SLING), shot = find_kind_index(TV_SHOT, 0);
    if (sling <= 0 || shot <= 0)
        _exit(4);
    object_type o{};
    prepare_object(&o, sling);
    o.number = 1;
    p->inventory[INVEN_BOW] = o;
    prepare_object(&o, shot);
    o.number = 20;
    p->inventory[INVEN_AMMO] = o;
    p->equip_cnt = (int16_t)(p->equip_cnt + 2);
    if (!save_player(1))
        _exit(5);
    _exit(0);
}

// A map grid packet (47: column, row, colour, symbol) drawing the symbol
// at or after from.
bool drawn_symbol_after(const std::string &s, size_t from, char symbol)
{
    for (size_t i = from; i + 4 < s.size(); i++)
        if ((uint8_t)s[i] == 47 && s[i + 4] == symbol)
            return true;
    return false;
}

// A saved slinger targets the slime and fires at it: the bullet is drawn on
// its way, the hit comes back with the health bar, and the quiver holds one
// bullet fewer.
TEST(MissilesInTown, SavedSlingerFiresAtTheTarget)
{
    game_server_process s;
    ASSERT_TRUE(start_with_saved_fighter(s, "slinger", "Slinger", SLINGER, [] { arm_saved_slinger(); }));

    walker w(s);
    ASSERT_TRUE(w.enter("slinger", "Slinger", SLINGER)) << s.log();
    ASSERT_TRUE(w.read_for([&] { return last_slot_of_tval(w.seen, EQUIP, TV_SHOT_KIND).label; }, 10000))
        << "the quiver is not shown";
    int before = last_slot_of_tval(w.seen, EQUIP, TV_SHOT_KIND).number;
    ASSERT_EQ(before, 20);

    size_t mark = w.seen.size();
    packet_builder t0, t5;
    t0.u8(90).u16(0);
    t5.u8(90).u16(5);
    ASSERT_TRUE(w.c.send(t0.bytes) && w.c.send(t5.bytes));
    ASSERT_TRUE(w.read_for([&] { return health_bar_after(w.seen, mark); }, 5000))
        << "targeting the slime brought no health bar";

    // Up to five shots, for the sure miss; each takes one bullet.
    bool hit = false, drawn = false, bar = false;
    int shots = 0;
    for (; shots < 5 && !hit; shots++) {
        mark = w.seen.size();
        packet_builder fire;
        fire.u8(75).u8(5);
        ASSERT_TRUE(w.c.send(fire.bytes));
        ASSERT_TRUE(w.read_for(
            [&] { return last_slot_of_tval(w.seen, EQUIP, TV_SHOT_KIND, mark).number == before - shots - 1; },
            5000))
            << "the quiver does not show one bullet fewer\n" << w.seen.substr(mark);
        w.read_for(
            [&] {
                return w.seen.find("hits the", mark) != std::string::npos ||
                       w.seen.find("finds a mark", mark) != std::string::npos;
            },
            1000);
        hit = w.seen.find("hits the", mark) != std::string::npos ||
              w.seen.find("finds a mark", mark) != std::string::npos;
        drawn = drawn || drawn_symbol_after(w.seen, mark, '{');
        bar = bar || (hit && health_bar_after(w.seen, mark));
    }
    EXPECT_TRUE(hit) << "no hit in five shots";
    EXPECT_TRUE(drawn) << "the bullet was never drawn";
    EXPECT_TRUE(bar) << "no health bar after the hit";
    EXPECT_EQ(last_slot_of_tval(w.seen, EQUIP, TV_SHOT_KIND).number, before - shots)
        << "the quiver count after the shots";
}

} // namespace
