// Damaged save files: every one is refused with its reason, none crashes or
// hangs, and the good save beside it still loads afterwards.
#include "data/player_file_fixture.h"

namespace {

// Keeps one good save in two forms, raw in good and decoded in plain. A test either spoils the raw
// bytes, or changes plain and encodes it again so that the check on the changed value itself has
// to answer.
class DamagedSave : public PlayerFileTest {
protected:
    std::string good;
    plain_save plain;

    void SetUp() override
    {
        PlayerFileTest::SetUp();
        player_type *p = simple("Tester");
        // 499 is 0x01F3, stored low byte first as F3 01, the pair the limits test searches the
        // payload for.
        p->party = 499;
        p->inventory[0] = sword();
        p->inventory[INVEN_WIELD] = sword();
        p->hostile = nullptr;
        ASSERT_TRUE(save_player(1));
        good = read_file(save_path("Tester"));
        plain = decode_save(good);
        // Decoding and encoding must give back the same bytes; otherwise a refusal of a re-encoded
        // save could come from the encoding instead of the one value changed in it.
        ASSERT_EQ(encode_save(plain), good);
    }

    // Loads these bytes as the save of Tester: the refusal text, or "" when
    // the load went through.
    std::string refusal_of(const std::string &bytes)
    {
        write_file(save_path("Tester"), bytes);
        const char *why = nullptr;
        bool ok = load("Tester", &why);
        // A refused file stays as it was, for the operator to look at.
        EXPECT_TRUE(read_file(save_path("Tester")) == bytes);
        // A refusal that gives no text becomes "(no reason)", so it can't be mistaken for the ""
        // of a successful load.
        return ok ? std::string() : std::string(why ? why : "(no reason)");
    }

    // Puts the undamaged bytes back first, since refusal_of leaves the damaged ones in the file. A
    // pass shows that the refusals before it left no state behind that blocks a later load.
    void expect_good_still_loads()
    {
        write_file(save_path("Tester"), good);
        ASSERT_TRUE(load("Tester"));
        EXPECT_TRUE(character_loaded);
        EXPECT_EQ(Players_real[1]->s_info[0].value, 0x13572468);
    }

    // The payload with the u16 at `at` replaced.
    std::string with_u16(size_t at, uint16_t v)
    {
        // Works on a copy, so each case starts from the good payload and carries one change. The
        // low byte goes first: 1025 is 0x0401 and is stored as 01 04.
        plain_save s = plain;
        s.payload[at] = (uint8_t)(v & 0xFF);
        s.payload[at + 1] = (uint8_t)(v >> 8);
        return encode_save(s);
    }

    // Gives the first match at or after from. A pattern found nowhere fails the test here.
    size_t offset_of(const std::vector<uint8_t> &pattern, size_t from = 0)
    {
        size_t at = find_bytes(plain.payload, pattern, from);
        EXPECT_NE(at, std::string::npos);
        return at;
    }
};

TEST_F(DamagedSave, FlippedByteAnywhereIsRefused)
{
    std::vector<size_t> offsets = {3, 4, 5, 20, 24, 25, 26, 500, 1050, 1051, 1308, 1309};
    // Past the listed offsets a step of 211 samples the body, and the last ten bytes are then
    // tried one by one.
    for (size_t at = 1310; at < good.size(); at += 211)
        offsets.push_back(at);
    for (size_t back = 1; back <= 10; back++)
        offsets.push_back(good.size() - back);
    for (size_t at : offsets) {
        std::string bad = good;
        // XOR with a nonzero mask changes the byte whatever its value, so no case can turn out to
        // be the good file.
        bad[at] = (char)(bad[at] ^ 0x5A);
        std::string why = refusal_of(bad);
        // A search backwards from position 0 can match only at the start, so this tests the
        // prefix. The reason after it is left open, as it may differ with the byte hit.
        EXPECT_EQ(why.rfind("Error (", 0), 0u) << "offset " << at << ": " << why;
    }
    expect_good_still_loads();
}

TEST_F(DamagedSave, TruncatedFileIsRefused)
{
    std::vector<size_t> lengths = {0, 1, 3, 4, 5, 26, 1050, 1400, good.size() / 2,
                                   good.size() - 9, good.size() - 4, good.size() - 1};
    for (size_t at = 1500; at < good.size(); at += 397)
        lengths.push_back(at);
    for (size_t len : lengths) {
        std::string why = refusal_of(good.substr(0, len));
        EXPECT_EQ(why.rfind("Error (", 0), 0u) << "length " << len << ": " << why;
    }
    // What read_player_file itself gives for a cut file.
    write_file(save_path("Tester"), good.substr(0, good.size() / 2));
    fresh("Tester");
    // read_player_file is called directly here, so the test itself supplies the header: version
    // 4.3.0 and the chain start byte from the good file.
    save_read_header = {4, 3, 0, (uint8_t)good[3]};
    int r = read_player_file(1);
    EXPECT_TRUE(r == LOAD_OPEN_FAILED || r == LOAD_BAD_SUM) << r;
    expect_good_still_loads();
}

TEST_F(DamagedSave, CountsBeyondTheirLimitsAreRefused)
{
    // The count 100 as a u16, then the first two rolls, 0x5A00 and 0x5A01. Count and neighbours
    // together make the pattern distinctive enough to search for.
    size_t hp = offset_of({100, 0, 0x00, 0x5A, 0x01, 0x5A});
    // Skips the two bytes of the count and two for each roll.
    size_t slot = hp + 2 + 2 * PLAYER_HP_ROLLS;   // the first inventory record's slot
    size_t skills = offset_of({128, 0, 0x68, 0x24, 0x57, 0x13});
    size_t races = offset_of({0x80, 0x04, 0x01, 0x7A});
    size_t map = offset_of({66, 0, 198, 0});
    // 00 02 is 512, the length of the wilderness map. Such common bytes could turn up earlier, so
    // the search starts at the map memory.
    size_t wild = offset_of({0, 2, 0, 0}, map);
    // The party (499) in the body; the guild after the wilderness map.
    size_t party = offset_of({0xF3, 0x01}, 1304);
    size_t guild = wild + 4 + 512;

    struct damage {
        const char *what;
        size_t at;
        uint16_t value;
        const char *why;
        const char *log;
    };
    // Several values are just one more than the good save holds: skills go from 128 to 129,
    // monster races from 1152 to 1153, map rows from 66 to 67. The good guild is 0, which is why
    // the party case logs guild 0 beside party 512.
    const damage cases[] = {
        {"object kinds", 20, 1025, "Cannot parse savefile error", "Too many (1025) object kinds!"},
        {"trap kinds", 1046, 257, "Cannot parse savefile error", "Too many (257) trap kinds!"},
        {"skills", skills, 129, "Cannot parse savefile error", "Too many skills!"},
        {"monster races", races, 1153, "Incorrect password", "Too many (1153) monster races!"},
        {"hit-point rolls", hp, 101, "Cannot parse savefile error", "Too many (101) hit point"},
        {"equipment slot", slot, 38, "Cannot parse savefile error", "Inventory slot 38"},
        {"map rows", map, 67, "Cannot parse savefile error", "Map memory of 67 by 198"},
        {"map columns", map + 2, 199, "Cannot parse savefile error", "Map memory of 66 by 199"},
        {"wilderness map", wild, 513, "Cannot parse savefile error",
         "Wilderness map of 513 bytes is longer than the map"},
        {"party", party, 512, "Cannot parse savefile error", "Party 512 or guild 0 does not exist"},
        {"guild", guild, 32, "Cannot parse savefile error", "Party 499 or guild 32 does not exist"},
    };
    for (const damage &c : cases) {
        std::string why = refusal_of(with_u16(c.at, c.value));
        EXPECT_EQ(why, std::string("Error (") + c.why + ") reading 4.3.0 savefile.") << c.what;
        EXPECT_NE(log_text().find(c.log), std::string::npos) << c.what;
    }
    expect_good_still_loads();
}

TEST_F(DamagedSave, NewerFormatIsRefused)
{
    // Raises the last, middle and first part of 4.3.0 in turn. With 5.0.0 the lower middle part
    // must not hide the higher first one.
    for (const auto &v : std::vector<std::vector<uint8_t>>{{4, 3, 1}, {4, 4, 0}, {5, 0, 0}}) {
        plain_save s = plain;
        // The payload stays good, so the version alone can cause the refusal, and the message must
        // name the file's version.
        std::memcpy(s.version, v.data(), 3);
        std::string why = refusal_of(encode_save(s));
        char want[80];
        std::snprintf(want, sizeof want,
                      "Error (Savefile is of a newer version) reading %d.%d.%d savefile.", v[0],
                      v[1], v[2]);
        EXPECT_EQ(why, want);
    }
    expect_good_still_loads();
}

TEST_F(DamagedSave, UnknownKindWithoutASealedKindIsDropped)
{
    // Changed after SetUp has written the save, so the stored swords no longer match a kind and
    // the sealed kind can't stand in for them. The load must still succeed.
    k_info[k_sword].tval = 99;
    k_info[k_sealed].tval = 98;
    ASSERT_EQ(refusal_of(good), "");
    EXPECT_EQ(Players_real[1]->inventory[0].k_idx, 0);
    EXPECT_EQ(Players_real[1]->inventory[INVEN_WIELD].k_idx, 0);
    // The erased sword was also wielded, so the equipment count must not include it.
    EXPECT_EQ(Players_real[1]->equip_cnt, 0);
    EXPECT_NE(log_text().find("Warning! Non-existing item detected(erased)."), std::string::npos);
}

} // namespace
