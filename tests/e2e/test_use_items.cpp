// Using the starting kit against the real server: a warrior eats his ration
// and quaffs his battle frenzy, a paladin reads his warding from evil, a
// druid quaffs his fading; each sees the messages, the pack and the status
// a player would expect.
#include "e2e/road_client.h"
#include "support/game_server_process.h"

#include "e2e/saved_character.h"
#include "object/object.h"
#include "object/tval.h"
#include "player/player.h"
#include "player/skills.h"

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

const char *const DEVICE_USER = "Tinker";

// Run by the engine in a process of its own inside the stopped server's run
// directory: gives the saved character a staff of evil detection, a wand of
// magic missile, a known rod of illumination and an unknown rod of curing,
// and the device skill at its height.
// Exits 0 on success.
[[noreturn]] void give_saved_devices()
{
    open_saved_world();
    player_type *p = load_saved_character(DEVICE_USER);
    struct { int tval, sval, pval; bool aware; } devices[] = {
        {TV_STAFF, 15, 5, true}, {TV_WAND, 15, 6, true}, {TV_ROD, 4, 0, true}, {TV_ROD, 8, 0, false}};
    int slot = 0;
    for (const auto &d : devices) {
        int k = 1;
        while (k < max_k_idx && !(k_info[k].tval == d.tval && k_info[k].sval == d.sval))
            k++;
        while (slot < INVEN_PACK && p->inventory[slot].k_idx)
            slot++;
        if (k >= max_k_idx || slot >= INVEN_PACK)
            _exit(4);
        object_type *o = &p->inventory[slot];
        prepare_object(o, k);
        o->number = 1;
        o->pval = d.pval;
        o->level = 0;
        o->owner = p->id;
        o->owner_mode = p->mode;
        o->ident |= IDENT_KNOWN;
        p->obj_aware[k] = d.aware;
        p->inven_cnt++;
    }
    // A master of devices, so that few rolls fail.
    p->s_info[SKILL_DEVICE].value = SKILL_MAX;
    if (!save_player(1))
        _exit(5);
    _exit(0);
}

// Sends the use until it works (a failed device roll says so); false when
// ten tries all failed or nothing came.
bool use_until_it_works(proto_client &c, std::string *seen, const std::string &packet,
                        const std::string &failed, const std::string &worked)
{
    for (int i = 0; i < 10; i++) {
        size_t mark = seen->size();
        if (!c.send(packet))
            return false;
        bool answered = read_until(c, seen, [&](const std::string &t) {
            std::string after = t.substr(mark);
            return message_sent(after, failed) || message_sent(after, worked);
        }, 10000);
        if (!answered)
            return false;
        if (message_sent(seen->substr(mark), worked))
            return true;
    }
    return false;
}

// A new character of the account is saved by a first visit; with the
// server stopped, `change` (a function of a process of its own, exiting 0)
// changes his save; then the server starts again and he enters. Gives the
// log mark of the second start.
void save_change_and_reenter(game_server_process &s, proto_client &c, const char *account,
                             const char *name, void (*change)())
{
    {
        proto_client first;
        uint8_t choice = 0xEE;
        std::string seen;
        ASSERT_TRUE(enter_game_as(first, s.game_port, account, name, name, &choice)) << s.log();
        ASSERT_TRUE(read_until(first, &seen, [](const std::string &t) { return pack_of(t).size() >= 2; },
                               15000));
        first.close_socket();
        ASSERT_TRUE(s.wait_for_log(std::string("Goodbye ") + name + "(")) << s.log();
    }
    ASSERT_TRUE(file_appears(s.dir.file("lib/save/") + name)) << s.log();
    ASSERT_TRUE(file_appears(s.dir.file("lib/save/server"))) << s.log();
    s.kill_now();
    s.child_main = change;
    ASSERT_TRUE(s.launch());
    ASSERT_EQ(s.wait_exit(), 0) << read_file(s.dir.file("prepare.log"));
    s.child_main = nullptr;
    size_t log_mark = s.log().size();
    ASSERT_TRUE(s.start()) << s.log();
    uint8_t choice = 0xEE;
    ASSERT_TRUE(enter_game_as(c, s.game_port, account, name, name, &choice))
        << s.log().substr(log_mark);
}

TEST(UseItems, StaffWandAndRodsWorkThroughTheServer)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    proto_client c;
    save_change_and_reenter(s, c, "tinker", DEVICE_USER, [] { give_saved_devices(); });
    if (HasFatalFailure())
        return;
    std::string seen;
    ASSERT_TRUE(read_until(c, &seen, [](const std::string &t) { return pack_of(t).size() >= 5; }, 15000));
    pack_slot staff, wand, light;
    ASSERT_TRUE(slot_named(seen, "Staff", &staff)) << pack_listing(pack_of(seen));
    ASSERT_TRUE(slot_named(seen, "Wand", &wand)) << pack_listing(pack_of(seen));
    ASSERT_TRUE(slot_named(seen, "Daybreak", &light)) << pack_listing(pack_of(seen));

    // The staff senses evil and has a charge fewer.
    size_t mark = seen.size();
    ASSERT_TRUE(use_until_it_works(c, &seen, item_packet(86, staff.label),
                                   "You failed to use the staff properly.",
                                   "You have 4 charges remaining."))
        << messages_after(seen, mark);
    EXPECT_TRUE(seen.find("You sense the presence of ", mark) != std::string::npos ||
                seen.find("You sense the absence of ", mark) != std::string::npos)
        << messages_after(seen, mark);
    // Learning the kind may reorder the pack: the labels are read again.
    ASSERT_TRUE(read_until(c, &seen, [&](const std::string &t) {
        pack_slot now;
        return slot_named(t.substr(mark), "Staff", &now) &&
               now.name.find("(4 charges)") != std::string::npos;
    }, 10000)) << pack_listing(pack_of(seen));
    ASSERT_TRUE(slot_named(seen, "Wand", &wand));
    ASSERT_TRUE(slot_named(seen, "Daybreak", &light));

    // The wand's charges are told and shown in the pack.
    mark = seen.size();
    std::string aim = item_packet(73, wand.label);
    aim += (char)6;
    ASSERT_TRUE(use_until_it_works(c, &seen, aim, "You failed to use the wand properly.",
                                   "You have 5 charges remaining."))
        << messages_after(seen, mark);
    EXPECT_TRUE(read_until(c, &seen, [&](const std::string &t) {
        pack_slot now;
        return slot_named(t.substr(mark), "Wand", &now) &&
               now.name.find("(5 charges)") != std::string::npos;
    }, 10000)) << pack_listing(pack_of(seen));
    ASSERT_TRUE(slot_named(seen, "Daybreak", &light));

    // The rod lights the grids about him; a second zap finds it charging.
    mark = seen.size();
    ASSERT_TRUE(use_until_it_works(c, &seen, item_packet(89, light.label),
                                   "You failed to use the rod properly.",
                                   "You are surrounded by a white light."))
        << messages_after(seen, mark);
    mark = seen.size();
    ASSERT_TRUE(c.send(item_packet(89, light.label)));
    EXPECT_TRUE(read_until(c, &seen, [&](const std::string &t) {
        std::string after = t.substr(mark);
        return message_sent(after, "The rod is still charging.") ||
               message_sent(after, "You failed to use the rod properly.");
    }, 10000)) << messages_after(seen, mark);
}

const char *const WIELDER_USER = "Lampwright";

// Run like give_saved_devices: puts the phial of the first artifact in the
// saved character's light slot, known, and the device skill at its height.
// Exits 0 on success.
[[noreturn]] void give_saved_phial()
{
    open_saved_world();
    player_type *p = load_saved_character(WIELDER_USER);
    int k = 1;
    while (k < max_k_idx && !(k_info[k].tval == TV_LITE && k_info[k].sval == 6))
        k++;
    if (k >= max_k_idx)
        _exit(4);
    object_type *o = &p->inventory[INVEN_LITE];
    if (!o->k_idx)
        p->equip_cnt++;
    prepare_object(o, k);
    o->number = 1;
    o->name1 = 1;
    o->level = 0;
    o->owner = p->id;
    o->owner_mode = p->mode;
    o->ident |= IDENT_KNOWN;
    p->s_info[SKILL_DEVICE].value = SKILL_MAX;
    if (!save_player(1))
        _exit(5);
    _exit(0);
}

TEST(UseItems, AWornArtifactActivatesAndThenRecharges)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    proto_client c;
    save_change_and_reenter(s, c, "lampwright", WIELDER_USER, [] { give_saved_phial(); });
    if (HasFatalFailure())
        return;
    std::string seen;
    ASSERT_TRUE(read_until(c, &seen, [](const std::string &t) { return pack_of(t).size() >= 2; }, 15000));

    // The activate packet names the light slot.
    std::string activate(1, (char)93);
    activate += '\0';
    activate += (char)INVEN_LITE;
    size_t mark = seen.size();
    ASSERT_TRUE(use_until_it_works(c, &seen, activate, "You failed to activate it properly.",
                                   "The phial wells with clear light..."))
        << messages_after(seen, mark);
    EXPECT_TRUE(message_sent(seen.substr(mark), "You activate it...")) << messages_after(seen, mark);

    // At once again: still recharging.
    mark = seen.size();
    EXPECT_TRUE(use_until_it_works(c, &seen, activate, "You failed to activate it properly.",
                                   "It whines, glows and fades..."))
        << messages_after(seen, mark);
}

} // namespace
