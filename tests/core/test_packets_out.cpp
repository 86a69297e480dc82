// Every sender against the client's coding: the type byte, then the fields
// big-endian, texts with their NUL.
#include "core/packets_out.h"
#include "core/protocol.h"
#include "core/server_packets.h"
#include "packet_fixture.h"
#include "player/party.h"
#include "player/skills.h"
#include "support/proto_client.h"

#include <cstdio>

#include <functional>
#include <set>

namespace {

using packets_out = packet_fixture;

// The NUL is added as a string of length one; adding the literal "\0" would append nothing,
// because a C string ends at its first NUL.
std::string text(const std::string &s)
{
    return s + std::string(1, '\0');
}

// One row of the sender test: `name` labels a failure, `send` is called with player number 1, and
// `expected` is the whole packet with its type byte first.
struct sender_case {
    const char *name;
    // A std::function rather than a plain function pointer, because the depth and encumberment
    // cases capture local data in their lambdas.
    std::function<int(int)> send;
    std::string expected;
};

// A packet read by the layout of its type byte alone: "" when the bytes fill
// the layout exactly, else what is wrong.
std::string layout_mismatch(const std::string &packet)
{
    std::string why;
    // The three kinds of result are kept apart: a negative length means the bytes cannot be a
    // packet and `why` says so, zero means more bytes are needed, and a positive length is where
    // the layout ends. Only a length equal to the packet's size passes.
    long n = server_packet_length(packet, 0, &why);
    if (n < 0)
        return why;
    if (n == 0)
        return "the packet ends inside its layout";
    if ((size_t)n != packet.size())
        return std::to_string(packet.size() - (size_t)n) + " bytes beyond the layout (fields: " +
               server_packet_layout((uint8_t)packet[0])->fields + ")";
    return "";
}

// A small skill table in place of the data file's: Combat (no action),
// Archery (an action) and Flying (hidden).
struct skill_table_fixture {
    skill_definition_type table[MAX_SKILLS] = {};
    // Backing storage for the two text blocks. `s_name` and `s_text` point into these strings
    // while the fixture lives, so neither may grow after the constructor has run.
    std::string names, texts;
    // These initialisers run before the constructor body, so they hold the earlier global pointers
    // by the time the body replaces them.
    skill_definition_type *saved_info = s_info;
    char *saved_name = s_name, *saved_text = s_text;

    // Appends a NUL-terminated text and returns its offset in the block. Names start with one NUL,
    // so "Combat" lands at 1, "Archery" at 1 + 7 = 8 and "Flying" at 8 + 8 = 16. Offsets stay
    // valid when the string reallocates; pointers would not.
    static uint32_t add(std::string *block, const char *t)
    {
        uint32_t at = (uint32_t)block->size();
        block->append(t);
        block->push_back('\0');
        return at;
    }
    skill_table_fixture()
    {
        // The leading NUL makes offset 0 an empty text. Combat and Flying leave `action_text` at
        // zero, which is why their packets end in an empty string.
        names.push_back('\0');
        texts.push_back('\0');
        skill_definition_type &combat = table[1];
        combat.name = add(&names, "Combat");
        combat.text = add(&texts, "General prowess with any weapon.");
        combat.father = -1;
        combat.tree_order = 1;
        skill_definition_type &archery = table[7];
        archery.name = add(&names, "Archery");
        archery.text = add(&texts, "Skill with missile weapons.");
        archery.action_text = add(&texts, "Make ammunition");
        archery.action_mkey = 9;
        archery.father = 1;
        archery.tree_order = 8;
        archery.flags = 0x48000000;   // what the action asks for
        archery.i_param_1 = 77;       // not sent
        archery.i_param_2 = 66;       // the byte after the flags
        skill_definition_type &flying = table[91];
        flying.name = add(&names, "Flying");
        flying.text = add(&texts, "Moving through the air.");
        flying.father = 33;
        // 300 is 0x012C, so both bytes of the 16-bit field are non-zero and a swapped or shortened
        // field would show.
        flying.tree_order = 300;
        flying.flags = SKF1_HIDDEN;
        // The globals are set last, since each `add` may move the string's buffer and leave an
        // earlier `data()` pointer dangling.
        s_info = table;
        s_name = names.data();
        s_text = texts.data();
    }
    ~skill_table_fixture()
    {
        s_info = saved_info;
        s_name = saved_name;
        s_text = saved_text;
    }
};

TEST(ServerPacketLayouts, EveryRowIsOneTypeWithAFormatThatBeginsWithItsTypeByte)
{
    std::set<int> types;
    for (const packet_layout_type &row : server_packet_layouts) {
        SCOPED_TRACE(row.sender);
        // `insert` reports false in `second` when the type is already in the set, so two rows
        // sharing a type byte fail here.
        EXPECT_TRUE(types.insert(row.type).second) << "type " << (int)row.type << " twice";
        char first = 0;
        EXPECT_GE(packet_format_codes(row.format, &first, 1), 1) << row.format;
        EXPECT_EQ(first, 'c');
        // Addresses are compared, not contents: the lookup must give back this very row, which
        // also fails for the later of two rows with the same type.
        EXPECT_EQ(server_packet_layout(row.type), &row);
    }
    EXPECT_EQ(server_packet_layout(PKT_END), nullptr);
}

// The packets a client meets outside the playing layouts, written by hand
// from the protocol: the test client finds the end of each, waits while one
// is cut short, and refuses what cannot be a packet.
TEST(ServerPacketLayouts, TheTestClientReadsTheLoginQuitAndFileTransferPackets)
{
    // Each literal is given its length because the packets contain NULs, at which the plain
    // constructor would stop. In the file piece, "abc" is a separate literal because `\x03abc`
    // would be read as one long hex escape.
    const std::string ok[] = {
        std::string("\x02\x01\x7a", 3),                              // verify reply
        std::string("\x06\x12\x34\x56\x78", 5),                      // magic
        std::string("\x0c\xffg\0Hero\0\0\x05\0\x02\0\x03", 15),     // character entry
        std::string("\x0c\0\0\0\0\0\0\0\0", 9),                  // the list's end
        std::string("\xa2\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01", 17), // account reply
        std::string("\x04", 1) + text("kicked out"),                  // quit
        std::string("\x0e\x03\0\x07", 4) + text("scpt/a.lua"),       // file: checksum asked
        std::string("\x0e\x07\0\x07", 4) + text("scpt/a.lua"),       // file: a file follows
        std::string("\x0e\x01\0\x07\0\x03" "abc", 9),                // file: a piece
        std::string("\x0e\x02\0\x07", 4),                             // file: the end
        std::string("\x0e\x06\0\x07\0\xc4\0\x62", 8),               // file: a checksum
        std::string("\x0e\x04\0\x07", 4),                             // file: done
        std::string("\x0e\x05\0\x07", 4),                             // file: failed
    };
    for (const std::string &packet : ok) {
        SCOPED_TRACE((int)(uint8_t)packet[0]);
        std::string why;
        // A stray byte is put after the packet, so the reader has to find the end from the fields
        // and not from the size of the buffer.
        EXPECT_EQ(server_packet_length(packet + "\x0b", 0, &why), (long)packet.size()) << why;
        // With its last byte gone, a packet must give 0, meaning wait for more, and not -1, which
        // would refuse a packet that is merely still arriving.
        EXPECT_EQ(server_packet_length(packet.substr(0, packet.size() - 1), 0), 0);
    }
    EXPECT_EQ(server_packet_length(std::string("\x0e\x09\0\x07", 4), 0), -1);
    // A file piece whose length bytes are FF FF is refused at once; a result of 0 would leave the
    // client waiting for data.
    EXPECT_EQ(server_packet_length(std::string("\x0e\x01\0\x07\xff\xff", 6), 0), -1);
    EXPECT_EQ(server_packet_length(std::string("\x0d", 1), 0), -1);
}

// Every sender of the layout table, each case's bytes written by hand from
// its row: the bytes must read back by the row's layout, and the sender must
// write exactly them.
TEST_F(packets_out, EverySenderCodesItsFields)
{
    // Must stay alive while the cases run, since the skill senders read the global table it
    // installs. Its destructor puts the old pointers back when the test ends.
    skill_table_fixture skills;
    player_type *p = add_player(0);
    p->word_recall = 7;
    p->innate_spells[0] = 1;
    p->innate_spells[1] = 0x01020304;
    p->innate_spells[2] = -1;
    p->skill_points = 300;
    // 70000 is 0x00011170, which does not fit in 16 bits, so the skill packet shows that all four
    // bytes are sent.
    p->s_info[5].value = 70000;
    p->s_info[5].mod = 500;
    p->s_info[5].dev = 1;
    p->s_info[5].hidden = 0;
    // These feed the first two numbers of the skills packet, where each point of to-hit counts
    // three: melee is 10 + 3 * (2 + 1) = 19 and ranged is 20 + 3 * (2 - 1) = 23.
    p->to_h = 2;
    p->to_h_melee = 1;
    p->skill_thn = 10;
    p->to_h_ranged = -1;
    p->skill_thb = 20;
    p->skill_sav = 3, p->skill_stl = 4, p->skill_fos = 5, p->skill_srh = 6, p->skill_dis = 7;
    p->skill_dev = 8, p->num_blow = 2, p->num_fire = 1, p->num_spell = 0, p->see_infra = 4;
    const uint8_t cumber[11] = {1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1};
    // The depth of -3 goes out as FF FD, in two's complement. The 7 near the end of that packet is
    // not an argument but the player's `word_recall`.
    const worldpos dungeon = {10, 20, -3};

    // Some cases pin more than byte order. The last item byte is sent as 9 for kind 111, but as 0
    // for kinds 80 and 75 although a number was passed. An empty spell text becomes "nothing", and
    // a target text of 100 characters is cut to 79. The special lines carry their colour as FF and
    // a letter before the text. The skill mod lambda returns 21 itself, the packet's size of 1 + 5
    // * 4 bytes, so for that case the check of the return value proves nothing about the sender.
    const sender_case cases[] = {
        {"plusses", [](int i) { return send_plusses(i, 0, 0, 3, -2, 258, 1); },
         bytes({20, 0, 0, 0, 0, 0, 3, 0xFF, 0xFE, 1, 2, 0, 1})},
        {"ac", [](int i) { return send_ac(i, 15, -5); }, bytes({21, 0, 15, 0xFF, 0xFB})},
        {"experience", [](int i) { return send_experience(i, 12, 70000, 65536, 0x01020304); },
         bytes({22, 0, 12, 0, 1, 0x11, 0x70, 0, 1, 0, 0, 1, 2, 3, 4})},
        {"gold", [](int i) { return send_gold(i, 1000, -1); },
         bytes({23, 0, 0, 3, 0xE8, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"hp", [](int i) { return send_hp(i, 300, -20); }, bytes({24, 1, 0x2C, 0xFF, 0xEC})},
        {"sp", [](int i) { return send_sp(i, 5, 4); }, bytes({25, 0, 5, 0, 4})},
        {"char info", [](int i) { return send_char_info(i, 3, 4, 1, 8); },
         bytes({26, 0, 3, 0, 4, 0, 1, 0, 8})},
        {"various", [](int i) { return send_various(i, 70, 180, 22, 40, "Orc"); },
         bytes({27, 0, 70, 0, 180, 0, 22, 0, 40}) + text("Orc")},
        {"stat", [](int i) { return send_stat(i, 2, 118, 18, 15, 17); },
         bytes({28, 2, 0, 118, 0, 18, 0, 15, 0, 17})},
        {"history", [](int i) { return send_history(i, 1, "Born poor."); },
         bytes({29, 0, 1}) + text("Born poor.")},
        {"inven", [](int i) { return send_inven(i, 'a', 11, 300, 3, 80, 2, 9, "Rations"); },
         bytes({30, 'a', 11, 1, 0x2C, 0, 3, 80, 2, 0, 0}) + text("Rations")},
        {"inven book", [](int i) { return send_inven(i, 'b', 1, 30, 1, 111, 0, 9, "Book"); },
         bytes({30, 'b', 1, 0, 30, 0, 1, 111, 0, 0, 9}) + text("Book")},
        {"equip", [](int i) { return send_equip(i, 'f', 2, 100, 1, 23, 4, 0, "Sword"); },
         bytes({31, 'f', 2, 0, 100, 0, 1, 23, 4, 0, 0}) + text("Sword")},
        {"title", [](int i) { return send_title(i, "Ghost"); }, bytes({32}) + text("Ghost")},
        {"depth", [dungeon](int i) { return send_depth(i, &dungeon); },
         bytes({34, 0, 10, 0, 20, 0xFF, 0xFD, 0, 0, 7}) + text("")},
        {"food", [](int i) { return send_food(i, 5000); }, bytes({35, 0x13, 0x88})},
        {"blind", [](int i) { return send_blind(i, true); }, bytes({36, 1})},
        {"confused", [](int i) { return send_confused(i, false); }, bytes({37, 0})},
        {"fear", [](int i) { return send_fear(i, true); }, bytes({38, 1})},
        {"poison", [](int i) { return send_poison(i, true); }, bytes({39, 1})},
        {"state", [](int i) { return send_state(i, true, false, true); },
         bytes({40, 0, 1, 0, 0, 0, 1})},
        {"speed", [](int i) { return send_speed(i, -10); }, bytes({42, 0xFF, 0xF6})},
        {"study", [](int i) { return send_study(i, true); }, bytes({43, 1})},
        {"cut", [](int i) { return send_cut(i, 300); }, bytes({44, 1, 0x2C})},
        {"stun", [](int i) { return send_stun(i, 5); }, bytes({45, 0, 5})},
        {"message", [](int i) { return send_message(i, "Hello."); }, bytes({46}) + text("Hello.")},
        {"map grid", [](int i) { return send_map_grid(i, 5, 6, 1, '#'); },
         bytes({47, 5, 6, 1, '#'})},
        {"spell info", [](int i) { return send_spell_info(i, 1, 2, 0, ""); },
         bytes({48, 0, 0, 0, 1, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 2, 0, 0}) +
             text("nothing")},
        {"floor item", [](int i) { return send_floor_item(i, 80); }, bytes({49, 80})},
        {"special other", [](int i) { return send_special_other(i); }, bytes({50})},
        {"store item",
         [](int i) { return send_store_item(i, 3, 4, 50, 2, 100000, "Potion", 75, 1, 6); },
         bytes({51, 3, 4, 0, 50, 0, 2, 0, 1, 0x86, 0xA0}) + text("Potion") + bytes({75, 1, 0, 0})},
        {"store item book",
         [](int i) { return send_store_item(i, 0, 1, 30, 1, 25, "Book", 111, 0, 9); },
         bytes({51, 0, 1, 0, 30, 0, 1, 0, 0, 0, 25}) + text("Book") + bytes({111, 0, 0, 9})},
        {"store info", [](int i) { return send_store_info(i, 2, "Your House", "", 4, 70); },
         bytes({52, 0, 2}) + text("Your House") + text("") + bytes({0, 4, 0, 0, 0, 70})},
        {"target info", [](int i) { return send_target_info(i, 3, 4, std::string(100, 'x').c_str()); },
         bytes({53, 3, 4}) + text(std::string(79, 'x'))},
        {"sound", [](int i) { return play_sound(i, 9); }, bytes({54, 9})},
        {"skills", [](int i) { return send_skills(i); },
         bytes({57, 0, 19, 0, 23, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 2, 0, 1, 0, 0, 0, 4})},
        {"skills redraw", [](int i) { return send_skills_redraw(i); }, bytes({58})},
        {"monster health", [](int i) { return send_monster_health(i, 10, 5); }, bytes({59, 10, 5})},
        {"direction", [](int i) { return send_direction_request(i); }, bytes({60})},
        {"item request", [](int i) { return send_item_request(i); }, bytes({61})},
        {"sell price", [](int i) { return send_sell_price(i, 256); }, bytes({62, 0, 0, 1, 0})},
        {"special line", [](int i) { return send_special_line(i, 40, 2, 23, "Line"); },
         bytes({64, 0, 40, 0, 2, 23, 0xFF, 'w'}) + text("Line")},
        {"special line red", [](int i) { return send_special_line(i, 1, 0, 4, "x"); },
         bytes({64, 0, 1, 0, 0, 4, 0xFF, 'r'}) + text("x")},
        {"store kick", [](int i) { return send_store_kick(i); }, bytes({108})},
        {"sanity", [](int i) { return send_sanity(i, 3, "Sane"); }, bytes({130, 3}) + text("Sane")},
        {"flush", [](int i) { return send_flush(i); }, bytes({150})},
        {"chardump", [](int i) { return send_chardump(i); }, bytes({157})},
        {"store action",
         [](int i) { return send_store_action(i, 'a', 3, 4, "Buy", 1, 'p', 500, 0); },
         bytes({158, 'a', 0, 3, 0, 4}) + text("Buy") + bytes({1, 'p', 1, 0xF4, 0})},
        {"skill points", [](int i) { return send_skill_points(i); }, bytes({160, 0, 0, 1, 0x2C})},
        {"skill mod", [](int i) { send_skill_mod(i, 5); return 21; },
         bytes({65, 0, 0, 0, 5, 0, 1, 0x11, 0x70, 0, 0, 1, 0xF4, 0, 0, 0, 1, 0, 0, 0, 0})},
        {"beep", [](int i) { return send_beep(i); }, bytes({161})},
        {"afk", [](int i) { return send_afk(i, true); }, bytes({163, 1})},
        {"encumberment", [cumber](int i) { return send_encumberment(i, cumber); },
         bytes({164, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1})},
        {"line info", [](int i) { return send_line_info(i, 0); }, bytes({41, 0, 0, 0, 0x40, 80})},
        {"minimap", [](int i) { return send_minimap_line(i, 1); }, bytes({55, 0, 1, 0, 0x40, 80})},
        {"party info", [](int i) { return send_party_info(i); },
         bytes({63}) + text("Party  : " + std::string(party_table[0].name)) + text("") + text("")},
        // Index, father, tree_order, action_mkey (16 bits each), the flags (32
        // bits), the definition's byte i_param_2 (a hidden skill is told by
        // its flags alone), then name, description, action description.
        {"skill init with an action", [](int i) { return send_skill_init(i, 7); },
         bytes({154, 0, 7, 0, 1, 0, 8, 0, 9, 0x48, 0, 0, 0, 66}) + text("Archery") +
             text("Skill with missile weapons.") + text("Make ammunition")},
        {"skill init without an action", [](int i) { return send_skill_init(i, 1); },
         bytes({154, 0, 1, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 0, 0, 0}) + text("Combat") +
             text("General prowess with any weapon.") + text("")},
        {"skill init of a hidden skill", [](int i) { return send_skill_init(i, 91); },
         bytes({154, 0, 91, 0, 33, 0x01, 0x2C, 0, 0, 0, 0, 0, 1, 0}) + text("Flying") +
             text("Moving through the air.") + text("")},
    };
    std::set<int> covered;
    for (const sender_case &k : cases) {
        SCOPED_TRACE(k.name);
        // The handwritten bytes are checked against the layout before the sender runs, so a
        // mistake in the expectation is told apart from one in the sender.
        EXPECT_EQ(layout_mismatch(k.expected), "");
        // The cast matters for types above 127, such as 130 or 164: where char is signed they
        // would enter the set as negative numbers and never match `row.type`.
        covered.insert((uint8_t)k.expected[0]);
        int r = k.send(1);
        // Reading the queue also empties it, so each case starts with nothing left over from the
        // one before.
        std::string got = queued(0);
        EXPECT_EQ(got, k.expected);
        // A sender reports the number of bytes queued, type byte and NULs included.
        EXPECT_EQ(r, (int)k.expected.size());
    }
    // A row added to the layout table without a case above fails here, which keeps the cases
    // complete.
    for (const packet_layout_type &row : server_packet_layouts)
        EXPECT_TRUE(covered.count(row.type)) << row.sender << " has no case";
}

TEST_F(packets_out, MessagesAreCutTo158BytesAndANullSendsNothing)
{
    add_player(0);
    std::string long_text(300, 'm');
    send_message(1, long_text.c_str());
    // The limit counts text only: with the type byte and the NUL the packet is 160 bytes.
    EXPECT_EQ(queued(0), bytes({46}) + text(std::string(158, 'm')));
    // The result is 1 although nothing is queued, so a positive return from this sender does not
    // prove that bytes were written.
    EXPECT_EQ(send_message(1, nullptr), 1);
    EXPECT_EQ(queued(0), "");
}

TEST_F(packets_out, RowsAreSentAsRunsOfEqualCells)
{
    player_type *p = add_player(0);
    // The cache is one flat array, so row y starts at y * SCREEN_CACHE_WID; the stride is that
    // constant, not the 80 columns filled here.
    auto row = [p](int y) { return &p->screen_cache[y * SCREEN_CACHE_WID]; };
    for (int x = 0; x < 80; x++)
        row(0)[x] = {1, '.'};
    // Row 1: 78 floor cells, then two walls; row 2: 79 floor cells and a door.
    for (int x = 0; x < 80; x++) {
        row(1)[x] = x < 78 ? screen_cell_type{1, '.'} : screen_cell_type{2, '#'};
        row(2)[x] = x < 79 ? screen_cell_type{1, '.'} : screen_cell_type{3, '+'};
    }
    row(3)[0] = {5, 'a'};
    row(3)[1] = {6, 'a'};   // same symbol, other colour: no run
    for (int x = 2; x < 80; x++)
        row(3)[x] = {0, ' '};

    send_line_info(1, 0);
    // A run is coded as symbol, colour with bit 0x40 set, then the count. Here 80 floor cells of
    // colour 1 become '.', 0x41, 80.
    EXPECT_EQ(queued(0), bytes({41, 0, 0, '.', 0x41, 80}));
    send_line_info(1, 1);
    // Two equal cells already count as a run: '#', 0x42, 2 takes three bytes where two lone cells
    // would take four.
    EXPECT_EQ(queued(0), bytes({41, 0, 1, '.', 0x41, 78, '#', 0x42, 2}));
    send_minimap_line(1, 2);
    // The minimap uses the same coding under its own type byte. The single door is sent as symbol
    // and plain colour, with no count.
    EXPECT_EQ(queued(0), bytes({55, 0, 2, '.', 0x41, 79, '+', 3}));
    send_line_info(1, 3);
    EXPECT_EQ(queued(0), bytes({41, 0, 3, 'a', 5, 'a', 6, ' ', 0x40, 78}));
    // Colours travel in six bits: a lone cell whose colour has bit 0x40 set
    // (a client's own visuals may give one) is no run, and cells that differ
    // only above the six bits run together.
    row(4)[0] = {0x45, 'x'};
    // The colours alternate between 0x87 and 0x07. Both are 7 in their low six bits, so the 79
    // cells must join into one run with colour byte 0x47.
    for (int x = 1; x < 80; x++)
        row(4)[x] = {(uint8_t)(x % 2 ? 0x87 : 0x07), '.'};
    send_line_info(1, 4);
    EXPECT_EQ(queued(0), bytes({41, 0, 4, 'x', 5, '.', 0x47, 79}));
    // A row outside the screen cache sends nothing.
    EXPECT_EQ(send_line_info(1, SCREEN_CACHE_HGT), 0);
    EXPECT_EQ(queued(0), "");
}

TEST_F(packets_out, ConnectionNotPlayingGetsNothingAndALogLine)
{
    add_player(0, CS_LOGIN);
    conns[0].conn_id = 7;
    // The capture has to begin before the senders run, because the log line is looked for on
    // stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(send_hp(1, 10, 10), 0);
    EXPECT_EQ(send_map_grid(1, 1, 1, 1, '.'), 0);
    std::string err = testing::internal::GetCapturedStderr();
    // The last number in the brackets is the `conn_id` set above.
    EXPECT_NE(err.find("Connection not ready for hp (1.4.7)"), std::string::npos) << err;
    // The map sender is refused in the same way, with 0, but leaves no log line.
    EXPECT_EQ(err.find("not ready for map"), std::string::npos) << err;
    EXPECT_EQ(queued(0), "");
}

TEST_F(packets_out, AFullQueueRefusesTheWholePacket)
{
    add_player(0);
    sockbuf_type *q = &conns[0].reliable_queue;
    // The queue is made to look nearly full by its length alone. Four bytes are left, while the
    // blank row needs 6 and the form packet 1 + 8 + 24 = 33.
    q->len = q->size - 4;   // room for a few bytes only
    int before = q->len;
    EXPECT_EQ(send_line_info(1, 0), -1);
    EXPECT_EQ(send_various(1, 1, 2, 3, 4, "a long enough form name"), -1);
    // An unchanged length shows that no first part of a packet was left behind; the client would
    // take the next packet's bytes for the rest of it.
    EXPECT_EQ(q->len, before);
    // The length was set by hand and stands for no real packets, so it is cleared before the
    // fixture is torn down.
    q->len = 0;
}

TEST_F(packets_out, MindLinkCopiesFollowTheirBits)
{
    player_type *p = add_player(0);
    player_type *partner = add_player(1);
    partner->word_recall = 3;
    p->esp_link_type = 1;
    // The link holds the partner's `id`, not a player number or a connection.
    p->esp_link = partner->id;
    p->esp_link_flags = LINKF_VIEW;
    send_line_info(1, 0);
    send_hp(1, 5, 5);
    // With only the view bit set, the row is copied and the hit points are not; the player's own
    // queue gets both.
    EXPECT_EQ(queued(1), bytes({41, 0, 0, 0, 0x40, 80}));   // the map row only
    EXPECT_EQ(queued(0), bytes({41, 0, 0, 0, 0x40, 80, 24, 0, 5, 0, 5}));

    p->esp_link_flags = LINKF_MISC;
    const worldpos where = {1, 2, 0};
    send_depth(1, &where);
    // The partner's copy carries his own recall counter.
    std::string copy = queued(1);
    // An ASSERT, since the next line reads `copy[7]` and must not run on a shorter string.
    ASSERT_GE(copy.size(), 10u);
    // Byte 7 is compared with itself and so left unchecked. The last two bytes are the partner's
    // `word_recall` of 3, which shows that the copy is built for him and is not a duplicate of the
    // player's bytes.
    EXPECT_EQ(copy.substr(0, 10), bytes({34, 0, 1, 0, 2, 0, 0, copy[7], 0, 3}));
    queued(0);

    // An offline partner ends the link at the first copy.
    partner->conn = -1;
    // LINKF_HIDDEN is the silent bit: the link is dropped, and the player's queue holds the hit
    // points and no notice.
    p->esp_link_flags = LINKF_MISC | LINKF_HIDDEN;
    send_hp(1, 1, 1);
    EXPECT_EQ(p->esp_link, 0);
    EXPECT_EQ(p->esp_link_type, 0);
    EXPECT_EQ(queued(0), bytes({24, 0, 1, 0, 1}));

    // Without the silent bit the player is told, once, and the message that
    // tells him is not copied to the partner who has gone.
    p->esp_link_type = 1;
    p->esp_link = partner->id;
    p->esp_link_flags = LINKF_MISC;
    send_hp(1, 2, 2);
    EXPECT_EQ(p->esp_link, 0);
    // The notice comes before the packet that set it off, because the dead link is found while
    // that packet is being sent.
    EXPECT_EQ(queued(0), bytes({46}) + text("\xffREnding mind link.") + bytes({24, 0, 2, 0, 2}));
    p->esp_link_type = 1;
    p->esp_link = partner->id;
    p->esp_link_flags = LINKF_MISC;
    // Here the packet being sent is itself a message, so the notice is sent from within the same
    // sender. One notice and then "Hi." shows that this does not repeat itself.
    send_message(1, "Hi.");
    EXPECT_EQ(p->esp_link, 0);
    EXPECT_EQ(queued(0), bytes({46}) + text("\xffREnding mind link.") + bytes({46}) + text("Hi."));
    partner->conn = 1;
}

TEST_F(packets_out, PartyInformationGoesToEveryMemberOfTheParty)
{
    player_type *a = add_player(0);
    player_type *b = add_player(1);
    player_type *c = add_player(2);
    // The party table is global, so the whole record is kept here and put back at the end for the
    // tests that follow.
    party_record_type saved = party_table[5];
    std::snprintf(party_table[5].name, sizeof party_table[5].name, "Wolves");
    std::snprintf(party_table[5].owner, sizeof party_table[5].owner, "Ann");
    party_table[5].members = 2;
    // Mode 1 is what puts "(Iron Team)" in the heading; the party line in the sender cases is
    // plain "Party  : ".
    party_table[5].mode = 1;
    a->party = 5;
    b->party = 0;
    c->party = 5;
    // Sent for player 1 only, yet player 3 gets the same bytes because he is also in party 5.
    // Player 2, in party 0, gets nothing.
    send_party_info(1);
    std::string want = bytes({63}) + text("Party (Iron Team): Wolves") + text("Members: 2") +
                       text("Owner  : Ann");
    EXPECT_EQ(queued(0), want);
    EXPECT_EQ(queued(1), "");
    EXPECT_EQ(queued(2), want);
    party_table[5] = saved;
}

}  // namespace

namespace {

TEST_F(packets_out, RawInputNeverReadsPastWhatArrived)
{
    add_player(0);
    sockbuf_type *rb = &conns[0].read_buf;
    // The buffer is set up with -1 in place of a socket, and the test writes the arrived bytes
    // into it directly.
    sockbuf_init(rb, -1, READ_BUF_SIZE, SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
    sockbuf_write(rb, "abcdef", 6);
    // Larger than the greatest count asked for below, 65535, so even a wrongly honoured request
    // would stay inside this array.
    uint8_t out[70000] = {};
    EXPECT_EQ(take_raw_input(0, 4, out), 4);
    EXPECT_EQ(std::string((char *)out, 4), "abcd");
    // Two bytes are left. A request for more gives 0 and takes nothing, as the later read of "ef"
    // proves.
    EXPECT_EQ(take_raw_input(0, 65535, out), 0);   // a count larger than the data
    // The closest case: one byte more than is there.
    EXPECT_EQ(take_raw_input(0, 3, out), 0);
    EXPECT_EQ(take_raw_input(0, 2, out), 2);
    EXPECT_EQ(std::string((char *)out, 2), "ef");
    // No connection at all gives -1, which callers can tell from the 0 that means too little data
    // so far.
    EXPECT_EQ(take_raw_input(3, 1, out), -1);        // a free slot
}

}  // namespace
