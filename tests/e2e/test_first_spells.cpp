// The shipped schools and spells through the real server: a new character
// of every casting class enters with all his mana and casts the first spell
// of his kit's book, and "/recall" finds the recall spell in a book inscribed
// for it.
#include "core/protocol.h"
#include "e2e/road_client.h"
#include "player/race_class.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

// The spell packet: the book's pack slot, the spell, a direction, no item.
std::string cast_packet(int slot, int spell, int dir)
{
    packet_builder b;
    b.u8(PKT_ACTIVATE_SKILL).u8(11).u16((uint16_t)slot).u16((uint16_t)spell).u8((uint8_t)dir);
    b.u16(0xFFFF).u16(0);
    return b.bytes;
}

std::string chat(const std::string &line)
{
    packet_builder b;
    b.u8(PKT_MESSAGE).text(line);
    return b.bytes;
}

// The mana packets (msp, csp) in s: the last one, as msp * 10000 + csp,
// and whether one shows less than csp of that msp; -1 when none.
int last_mana(const std::string &s)
{
    int last = -1;
    for (size_t i = 0; i + 4 < s.size(); i++)
        if ((uint8_t)s[i] == PKT_SP && be16(s, i + 1) > 0 && be16(s, i + 1) < 1000 &&
            be16(s, i + 3) <= be16(s, i + 1))
            last = be16(s, i + 1) * 10000 + be16(s, i + 3);
    return last;
}

bool shows_less_mana(const std::string &s, int mana)
{
    for (size_t i = 0; i + 4 < s.size(); i++)
        if ((uint8_t)s[i] == PKT_SP && be16(s, i + 1) == mana / 10000 &&
            be16(s, i + 3) < mana % 10000)
            return true;
    return false;
}

bool shows(proto_client &c, std::string *seen, const std::string &text, int timeout_ms = 15000)
{
    return read_until(
        c, seen, [&](const std::string &s) { return s.find(text) != std::string::npos; },
        timeout_ms);
}

// The line the spell file writes once every school and spell has loaded.
const char *const SPELLS_LOADED = "Schools of magic: 19 schools and 90 spells.";

// Every class with spells enters the game with all his mana; each class
// whose kit holds a book casts its first spell from it at once: the spell's
// message, and a mana packet below what he had. The other casting classes
// start with no book.
TEST(FirstSpells, EveryCasterStartsWithFullManaAndCastsFromHisKitBook)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(s.wait_for_log(SPELLS_LOADED)) << s.log();
    struct first_spell {
        int pclass;
        const char *name;
        int spell;            // -1: no book in the kit
        const char *message;
    };
    const first_spell cases[] = {
        {CLASS_ISTAR, "Wizzle", 0, "A dart of raw force leaps from your hand."},
        {CLASS_PRIEST, "Hallow", 60, "A gentle warmth closes your wounds."},
        {CLASS_RANGER, "Strider", 0, "A dart of raw force leaps from your hand."},
        {CLASS_SHAMAN, "Spirit", 0, "A dart of raw force leaps from your hand."},
        {CLASS_ADVENTURER, "Wander", -1, nullptr},
        {CLASS_ROGUE, "Sneak", -1, nullptr},
        {CLASS_PALADIN, "Oathy", -1, nullptr},
        {CLASS_DRUID, "Oakley", -1, nullptr},
    };
    // The spell stats at their best the point buy allows.
    const int stats[6] = {10, 17, 16, 10, 10, 10};
    for (const first_spell &f : cases) {
        SCOPED_TRACE(f.name);
        proto_client c;
        uint8_t choice = 0xEE;
        std::string reply, seen;
        ASSERT_TRUE(c.connect_to(s.game_port) &&
                    c.open_account(std::string("acct") + f.name, f.name, "spell-pw") &&
                    c.send(login_packet(f.name)) && c.read_choice(&choice) &&
                    c.send(play_packet(0, 0, f.pclass, stats)) && c.take(3, &reply) &&
                    reply == PLAY_REPLY)
            << s.log();
        int slot = -1;
        read_until(c, &seen, [&](const std::string &all) {
            for (const pack_entry &e : pack_of(all))
                if (e.name.find("Folio") != std::string::npos)
                    slot = e.label - 'a';
            return (slot >= 0 || f.spell < 0) && last_mana(all) > 0;
        }, 15000);
        int mana = last_mana(seen);
        ASSERT_GT(mana, 0) << "no mana packet";
        EXPECT_GT(mana / 10000, 0);
        EXPECT_EQ(mana % 10000, mana / 10000) << "not all his mana";
        if (f.spell < 0) {
            EXPECT_LT(slot, 0) << pack_listing(pack_of(seen));
            continue;
        }
        ASSERT_GE(slot, 0) << pack_listing(pack_of(seen));
        // A spell fails now and then, and a failure costs its mana too; he
        // tries while his mana lasts.
        bool cast = false, spent = false;
        std::string after;
        for (int attempt = 0; attempt < 10 && !cast && !spent; attempt++) {
            seen.clear();
            ASSERT_TRUE(c.send(cast_packet(slot, f.spell, 2)));
            read_until(c, &seen, [&](const std::string &all) {
                return all.find(f.message) != std::string::npos ||
                       all.find("failed to get the spell off") != std::string::npos ||
                       all.find("not have enough mana") != std::string::npos;
            }, 10000);
            cast = seen.find(f.message) != std::string::npos;
            spent = seen.find("not have enough mana") != std::string::npos;
            after += seen;
        }
        ASSERT_TRUE(cast) << s.log();
        read_until(c, &after, [&](const std::string &all) { return shows_less_mana(all, mana); }, 5000);
        EXPECT_TRUE(shows_less_mana(after, mana)) << "no mana packet below " << mana;
    }
}

// "/rec" finds the recall spell in the folio of first words once the folio is
// inscribed @R, and casts it: a new istar is not yet skilled enough.
TEST(FirstSpells, RecallCommandFindsTheRecallSpell)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    proto_client c;
    uint8_t choice = 0xEE;
    std::string reply, seen;
    ASSERT_TRUE(c.connect_to(s.game_port) && c.open_account("recaller", "Recaller", "spell-pw") &&
                c.send(login_packet("Recaller")) && c.read_choice(&choice) &&
                c.send(play_packet(0, 0, 2)) && c.take(3, &reply) && reply == PLAY_REPLY)
        << s.log();
    int slot = -1;
    read_until(c, &seen, [&](const std::string &all) {
        for (const pack_entry &e : pack_of(all))
            if (e.name.find("Folio") != std::string::npos)
                slot = e.label - 'a';
        return slot >= 0;
    }, 15000);
    ASSERT_GE(slot, 0) << pack_listing(pack_of(seen));
    ASSERT_TRUE(c.send(chat("/rec")));
    ASSERT_TRUE(shows(c, &seen, "Inscription {@R} not found.")) << s.log();
    packet_builder inscribe;
    inscribe.u8(PKT_INSCRIBE).u16(slot).text("@R");
    ASSERT_TRUE(c.send(inscribe.bytes));
    seen.clear();
    ASSERT_TRUE(c.send(chat("/rec")));
    EXPECT_TRUE(shows(c, &seen, "You cannot cast that spell yet.")) << s.log();
    EXPECT_EQ(seen.find("Recall spell not found in this book."), std::string::npos);
}

} // namespace
