// Aiming a wand through the real server: in a test copy of the start town
// with a harmless slime three grids east of the arrival spot, a saved
// character given a wand of magic missile targets the slime and aims the
// wand at it. The client reads the pain message, the health bar and the
// charges left, as a player would.
#include "e2e/fight_town.h"
#include "e2e/saved_fighter.h"
#include "e2e/town_walker.h"

#include "object/object.h"
#include "object/object_kind.h"
#include "object/tval.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fight_town::health_bar_after;

const char *const WIELDER = "Wandwielder";
constexpr int SV_MAGIC_MISSILE = 15;
constexpr int CHARGES = 30;

// Run by the engine in a process of its own inside the stopped server's run
// directory: the saved character gets a wand of magic missile in his first
// pack slot. Exits 0 on success.
[[noreturn]] void give_saved_wand()
{
    open_saved_world();
    player_type *p = load_saved_character(WIELDER);
    int wand = find_kind_index(TV_WAND, SV_MAGIC_MISSILE);
    if (wand <= 0)
        _exit(5);
    // The pack is kept in order: the wand goes after what he carries.
    int slot = 0;
    while (slot < INVEN_PACK - 1 && p->inventory[slot].k_idx)
        slot++;
    object_type o{};
    prepare_object(&o, wand);
    o.number = 1;
    o.pval = CHARGES;
    o.ident |= IDENT_KNOWN;   // so that the charges left are told
    p->obj_aware[wand] = 1;
    p->inventory[slot] = o;
    p->inven_cnt = (int16_t)(p->inven_cnt + 1);
    if (!save_player(1))
        _exit(6);
    _exit(0);
}

// The label of the last pack packet (30) whose tval is that one; 0 when none.
char pack_label_of_tval(const std::string &s, int tval)
{
    char label = 0;
    for (size_t i = 0; i + 11 < s.size(); i++) {
        std::string name;
        if ((uint8_t)s[i] != 30 || s[i + 1] < 'a' || s[i + 1] > 'w' || !text_at(s, i + 11, 3, &name))
            continue;
        if ((uint8_t)s[i + 7] == tval && name != "(nothing)")
            label = s[i + 1];
        else if (label == s[i + 1])
            label = 0;
    }
    return label;
}

// A message after `from` that names the slime and the damage it took.
bool slime_hurt_after(const std::string &s, size_t from)
{
    for (size_t at = s.find("\xffwdamage.", from); at != std::string::npos;
         at = s.find("\xffwdamage.", at + 1)) {
        size_t start = s.rfind('\x2e', at);
        if (start != std::string::npos && start >= from &&
            s.substr(start, at - start).find("slime") != std::string::npos)
            return true;
    }
    return false;
}

TEST(WandInTown, SavedCharacterAimsAMagicMissileAtTheSlime)
{
    game_server_process s;
    ASSERT_TRUE(start_with_saved_fighter(s, "wielder", "Wielder", WIELDER, [] { give_saved_wand(); }));

    walker w(s);
    ASSERT_TRUE(w.enter("wielder", "Wielder", WIELDER)) << s.log();
    ASSERT_TRUE(w.read_for([&] { return pack_label_of_tval(w.seen, TV_WAND) != 0; }, 10000))
        << pack_listing(pack_of(w.seen));
    char wand = pack_label_of_tval(w.seen, TV_WAND);

    // Target the slime; its health bar comes with the target.
    size_t mark = w.seen.size();
    packet_builder t0, t5;
    t0.u8(90).u16(0);
    t5.u8(90).u16(5);
    ASSERT_TRUE(w.c.send(t0.bytes) && w.c.send(t5.bytes));
    ASSERT_TRUE(w.read_for([&] { return health_bar_after(w.seen, mark); }, 5000))
        << "targeting the slime brought no health bar";

    // Aim at the target, a few times for a failed use of the device; a
    // missile that flies spends a charge and hurts the slime.
    bool hurt = false, bar = false, charge = false;
    for (int tries = 0; tries < 8 && !hurt; tries++) {
        mark = w.seen.size();
        packet_builder aim;
        aim.u8(73).u16((uint16_t)(wand - 'a')).u8(5);
        ASSERT_TRUE(w.c.send(aim.bytes));
        ASSERT_TRUE(w.read_for(
            [&] {
                return w.seen.find("You failed to use the wand properly.", mark) != std::string::npos ||
                       w.seen.find("charges remaining.", mark) != std::string::npos;
            },
            5000))
            << "no answer to aiming the wand\n" << w.seen.substr(mark);
        if (w.seen.find("charges remaining.", mark) == std::string::npos)
            continue;
        w.read_for([&] { return slime_hurt_after(w.seen, mark) && health_bar_after(w.seen, mark); }, 2000);
        hurt = slime_hurt_after(w.seen, mark);
        bar = health_bar_after(w.seen, mark);
        charge = w.seen.find("You have " + std::to_string(CHARGES - 1) + " charges remaining.") !=
                 std::string::npos;
    }
    EXPECT_TRUE(hurt) << "the slime was never hurt by the missile";
    EXPECT_TRUE(bar) << "no health bar after the hit";
    EXPECT_TRUE(charge) << "the charge spent was not reported";
}

} // namespace
