// School spells through the real server and the library's init.lua: a
// school and spells of the test's own beside it, a new priest whose kit
// folio holds spell 60, and the cast of packet 155, sub-code 11.
#include "core/protocol.h"
#include "e2e/road_client.h"
#include "player/race_class.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

namespace {

const char *const test_schools = "TEST_SCHOOL = add_school{name = 'Devotion', skill = SKILL_MAGIC, stat = A_WIS}\n";
// Spells 0 to 59 fill the array up to the kit folio's spell 60; level 0
// lets a new character cast it, and it costs no mana.
const char *const test_spells =
    "for i = 0, 59 do add_spell{name = 'Filler ' .. i, school = TEST_SCHOOL, level = 0} end\n"
    "add_spell{name = 'Test Blessing', school = TEST_SCHOOL, level = 0, mana = 0, fail = 0,\n"
    "    spell = function(args) msg_print(Ind, 'The test blessing shines.') end}\n";

std::string cast_packet(int book, int spell)
{
    packet_builder b;
    b.u8(PKT_ACTIVATE_SKILL).u8(11).u16(book).u16(spell).u8(255).u16(0xFFFF).u16(0);
    return b.bytes;
}

TEST(SchoolSpells, APriestCastsTheSpellOfHisKitFolio)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    s.kill_now();
    write_file(s.dir.file("lib/scpt/schools.lua"), test_schools);
    write_file(s.dir.file("lib/scpt/spells.lua"), test_spells);
    ASSERT_TRUE(s.start()) << s.log();

    proto_client c;
    uint8_t choice = 0xEE;
    std::string reply;
    ASSERT_TRUE(c.connect_to(s.game_port) && c.open_account("pia", "Pia", "kit-pw") &&
                c.send(login_packet("Pia")) && c.read_choice(&choice) &&
                c.send(play_packet(0, 0, CLASS_PRIEST)) && c.take(3, &reply) && reply == PLAY_REPLY)
        << s.log();
    std::string seen;
    int book = -1;
    read_until(
        c, &seen,
        [&](const std::string &all) {
            for (const pack_entry &e : pack_of(all))
                if (e.name.find("Folio") != std::string::npos)
                    book = e.label - 'a';
            return book >= 0;
        },
        15000);
    ASSERT_GE(book, 0) << pack_listing(pack_of(seen));

    // The failure roll may spoil a cast; a few tries see it through.
    bool shone = false;
    for (int attempt = 0; attempt < 20 && !shone; attempt++) {
        seen.clear();
        ASSERT_TRUE(c.send(cast_packet(book, 60)));
        ASSERT_TRUE(read_until(
            c, &seen,
            [](const std::string &all) {
                return all.find("The test blessing shines.") != std::string::npos ||
                       all.find("You failed to get the spell off!") != std::string::npos;
            },
            15000))
            << s.log();
        shone = seen.find("The test blessing shines.") != std::string::npos;
    }
    EXPECT_TRUE(shone) << s.log();
}

} // namespace
