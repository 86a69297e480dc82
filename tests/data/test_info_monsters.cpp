/*
 * Checks the parsers for monster races and for the egos that modify them. Records go through
 * parse_records into r_info and re_info, and the tests compare fields, flag words, error numbers
 * and log messages. Race values are plain numbers, while ego values carry a mode that says how to
 * combine them with a race. After the race file has been read, a built-in ghost takes its own slot
 * and needs room in the same name block. One inconsistency ends the process, so that test runs in
 * a child.
 */
#include "data/info_monsters.h"
#include "info_fixture.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

parse_run races(const std::string &r) { return parse_records(alloc_r_info, parse_r_info, r); }

parse_run egos(const std::string &r) { return parse_records(alloc_re_info, parse_re_info, r); }

TEST(RaceFile, Directives)
{
    // The F line mixes its separators on purpose: a bar with spaces, a bar alone and a plain space
    // all divide words. The second blow has no dice, which is allowed and leaves them at 0.
    ASSERT_EQ(races("N:5:Cave spider\n"
                    "G:S:D\n"
                    "I:120:1d4:8:16:80\n"
                    "W:2:1:0:1\n"
                    "B:BITE:HURT:1d4\n"
                    "B:STING:POISON\n"
                    "E:0:1:4:0:1:8\n"
                    "O:10:20:30:40\n"
                    "F:FRIENDS | ANIMAL|SPIDER WILD_ONLY DROP_CORPSE\n"
                    "S:1_IN_4 | BLINK\n"
                    "D:Ignored text.\n")
                  .err,
              0);
    const monster_race_type &r = r_info[5];
    EXPECT_STREQ(r_name + r.name, "Cave spider");
    EXPECT_EQ(r.d_char, 'S');
    EXPECT_EQ(r.d_attr, 8);
    EXPECT_EQ(r.speed, 120);
    EXPECT_EQ(r.hdice, 1);
    EXPECT_EQ(r.hside, 4);
    EXPECT_EQ(r.vision, 8);
    EXPECT_EQ(r.ac, 16);
    EXPECT_EQ(r.sleep, 80);
    EXPECT_EQ(r.level, 2);
    EXPECT_EQ(r.rarity, 1);
    // A weight of 0 is replaced by 100 while the record is read.
    EXPECT_EQ(r.weight, 100); // the file's 0
    EXPECT_EQ(r.mexp, 1);
    EXPECT_EQ(r.blow[0].method, 6);
    EXPECT_EQ(r.blow[0].effect, 1);
    EXPECT_EQ(r.blow[0].d_dice, 1);
    EXPECT_EQ(r.blow[0].d_side, 4);
    EXPECT_EQ(r.blow[1].method, 7);
    EXPECT_EQ(r.blow[1].effect, 2);
    EXPECT_EQ(r.blow[1].d_dice, 0);
    EXPECT_EQ(r.body_parts[2], 4);
    EXPECT_EQ(r.drop_share[3], 40);
    // The words of one F line are spread over several flag fields: FRIENDS lands in flags1, ANIMAL
    // in flags3, SPIDER in flags7 and DROP_CORPSE in flags9.
    EXPECT_EQ(r.flags1, 1u << 13);
    EXPECT_EQ(r.flags3, 1u << 7);
    EXPECT_EQ(r.flags7, 1u << 6);
    EXPECT_EQ(r.flags9, 1u << 0);
    EXPECT_EQ(r.flags8, 0u); // WILD_ONLY, inverted
    // 1_IN_4 is stored as a percentage, 100 / 4 = 25, and the same number goes to both
    // frequencies.
    EXPECT_EQ(r.freq_innate, 25);
    EXPECT_EQ(r.freq_spell, 25);
    EXPECT_EQ(r.flags6, 1u << 4);
    // Defaults of a new record.
    ASSERT_EQ(races("N:1:plain\n").err, 0);
    EXPECT_EQ(r_info[1].drop_share[0], 20);
    // A new record starts with the dungeon bit set. WILD_ONLY takes it away, which is why the
    // spider above ends with 0.
    EXPECT_EQ(r_info[1].flags8, RF8_DUNGEON);
}

TEST(RaceFile, BlowSlots)
{
    // Method "*" stores 0, so the next blow takes that slot again.
    ASSERT_EQ(races("N:1:x\nB:*:HURT:1d1\nB:HIT:HURT:1d8\n").err, 0);
    EXPECT_EQ(r_info[1].blow[0].method, 1);
    EXPECT_EQ(r_info[1].blow[0].d_side, 8);
    // There are four blow slots, so the fifth line is refused.
    EXPECT_EQ(races("N:1:x\nB:HIT:HURT\nB:HIT:HURT\nB:HIT:HURT\nB:HIT:HURT\nB:HIT:HURT\n").err, 1);
    EXPECT_EQ(races("N:1:x\nB:HIT:BURN:1d8\n").err, 1);
    EXPECT_EQ(races("N:1:x\nB:SLAP:HURT:1d8\n").err, 1);
}

TEST(RaceFile, Refusals)
{
    // F accepts race words and S accepts spell words, so a word from the other group gives error 5
    // even though it exists. Too few fields or a value out of range gives 1, an unknown letter 6,
    // and a record number lower than the one before it 4.
    struct {
        const char *text;
        int err;
    } cases[] = {
        {"N:1:x\nS:1_IN_0\n", 1}, // no chance to give: 100 / 0
        {"N:1:x\nW:300:1:0:1\n", 1}, // beyond the 256 levels of the allocation table
        {"N:1:x\nW:-1:1:0:1\n", 1},
        {"N:1:x\nI:1:2:3\n", 1},
        {"N:1:x\nG:S\n", 1},
        {"N:1:x\nE:1:2:3\n", 1},
        {"N:1:x\nO:1:2\n", 1},
        {"N:1:x\nF:UNIQUE | BLINK\n", 5}, // a spell among the race words
        {"N:1:x\nS:UNIQUE\n", 5},
        {"N:1:x\nX:1\n", 6},
        {"N:2:x\nN:1:y\n", 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(races(c.text).err, c.err) << c.text;
    parse_run r = races("N:1:x\nF:UNIQUE | BLINK\n");
    EXPECT_NE(r.log.find("Unknown monster flag 'BLINK'."), std::string::npos) << r.log;
}

TEST(RaceFile, MoreWeaponsThanArmsStopsTheServer)
{
    // The parser ends the process when a race has more weapons than arms, so both the allocation
    // and the parse happen in the child. In the E line the first number counts weapons and the
    // third arms, here 2 against 1.
    child_result c = run_in_child([] {
        alloc_r_info();
        parse_text(parse_r_info, "V:4.4.0\nN:7:x\nE:2:0:1:0:0:0\n", false);
    });
    EXPECT_EQ(c.status, 255);
    EXPECT_NE(c.err.find("Quitting: monster 7, 2 weapon(s), 1 arm(s) !"), std::string::npos)
        << c.out << c.err;
}

TEST(RaceFile, TheGhostRaceIsAlwaysBuilt)
{
    // The file supplies a record for the ghost's slot, and the built-in ghost must replace it
    // completely. The zero in flags3 below shows that EVIL was dropped as well as the name.
    ASSERT_EQ(races("N:1151:An impostor\nG:x:r\nI:110:9d9:1:1:1\nF:EVIL\n").err, 0);
    const monster_race_type &g = r_info[GHOST_RACE];
    EXPECT_STREQ(r_name + g.name, "Nobody, the Undefined Ghost");
    EXPECT_STREQ(r_text + g.text, "It seems strangely familiar...");
    EXPECT_EQ(g.flags1, RF1_UNIQUE | RF1_NEVER_BLOW | RF1_NEVER_MOVE);
    EXPECT_EQ(g.flags3, 0u);
    EXPECT_EQ(g.d_char, 'G');
    EXPECT_EQ(g.x_char, 'G');
    EXPECT_EQ(g.d_attr, 1);
    EXPECT_EQ(g.hdice, 1);
    EXPECT_EQ(g.hside, 1);
    EXPECT_EQ(g.mexp, 1);
    EXPECT_EQ(g.flags8, RF8_DUNGEON);
}

TEST(RaceFile, TheGhostNeedsRoomInTheNameBlock)
{
    // A name that leaves the block nearly full: the file's own names fit,
    // the ghost's would run past the end.
    std::string text;
    // Twenty names of 1000 letters take 20020 bytes with their terminators, and the ghost still
    // fits. The name of 420 letters adds 421, making 20441, and the ghost's 27 letters and
    // terminator then find no room, which gives error 7.
    for (int i = 1; i <= 20; i++)
        text += "N:" + std::to_string(i) + ":" + std::string(1000, 'n') + "\n";
    EXPECT_EQ(races(text).err, 0);
    EXPECT_EQ(races(text + "N:21:" + std::string(420, 'n') + "\n").err, 7);
}

TEST(RaceFile, WildernessFlags)
{
    // WILD_TOO and WILD_EASY each stand for a group of terrains, but only when the record names no
    // terrain itself. Record 1 gets the complete list and record 2 just the ocean; record 3 gets
    // five easy terrains and record 4 just the town.
    ASSERT_EQ(races("N:1:too\nF:WILD_TOO\n"
                    "N:2:too with ocean\nF:WILD_TOO | WILD_OCEAN\n"
                    "N:3:easy\nF:WILD_EASY\n"
                    "N:4:easy in town\nF:WILD_EASY | WILD_TOWN\n")
                  .err,
              0);
    const uint32_t all = RF8_WILD_TOWN | RF8_WILD_EASY | RF8_WILD_SHORE | RF8_WILD_OCEAN |
                         RF8_WILD_WASTE | RF8_WILD_WOOD | RF8_WILD_VOLCANO | (1u << 8) |
                         RF8_WILD_MOUNTAIN | RF8_WILD_GRASS | RF8_WILD_SWAMP;
    EXPECT_EQ(r_info[1].flags8, RF8_DUNGEON | RF8_WILD_TOO | all);
    EXPECT_EQ(r_info[2].flags8, RF8_DUNGEON | RF8_WILD_TOO | RF8_WILD_OCEAN);
    EXPECT_EQ(r_info[3].flags8, RF8_DUNGEON | RF8_WILD_EASY | RF8_WILD_TOWN | RF8_WILD_SHORE |
                                    RF8_WILD_WASTE | RF8_WILD_GRASS | RF8_WILD_SWAMP);
    EXPECT_EQ(r_info[4].flags8, RF8_DUNGEON | RF8_WILD_EASY | RF8_WILD_TOWN);
}

TEST(RaceEgoFile, Directives)
{
    // A sign in front of a number picks its mode: plus adds, minus subtracts, equals sets and
    // percent scales. F and H list what a race must and must not have, M and O add and remove race
    // flags, and S and T do the same for spells.
    ASSERT_EQ(egos("N:3:shaman\n"
                   "G:*:r\n"
                   "I:+10:+2d+4:=20:%150:-5\n"
                   "W:+5:4:%120:%200:B\n"
                   "B:HIT:FIRE:+1d=6\n"
                   "F:ORC | R_CHAR_o\n"
                   "H:UNIQUE | R_CHAR_T | R_CHAR_k\n"
                   "M:SMART\n"
                   "O:MF_ALL\n"
                   "S:1_IN_5 | BLINK\n"
                   "T:MF_ALL\n")
                  .err,
              0);
    const monster_ego_type &e = re_info[3];
    EXPECT_STREQ(re_name + e.name, "shaman");
    // A star in place of the symbol is stored as 127.
    EXPECT_EQ(e.symbol, 127);
    EXPECT_EQ(e.attr, 4);
    // Value and mode share one number, value * 4 + mode, so the mode occupies the two lowest bits.
    // A reader has to split them before using the value.
    EXPECT_EQ(e.speed_mod, 10 * 4 + EGO_MOD_ADD);
    EXPECT_EQ(e.hdice_mod, 2 * 4 + EGO_MOD_ADD);
    EXPECT_EQ(e.hside_mod, 4 * 4 + EGO_MOD_ADD);
    EXPECT_EQ(e.vision_mod, 20 * 4 + EGO_MOD_SET);
    EXPECT_EQ(e.ac_mod, 150 * 4 + EGO_MOD_PERCENT);
    EXPECT_EQ(e.sleep_mod, 5 * 4 + EGO_MOD_SUBTRACT);
    EXPECT_EQ(e.level_mod, 5 * 4 + EGO_MOD_ADD);
    EXPECT_EQ(e.rarity, 4);
    EXPECT_EQ(e.weight_mod, 120 * 4 + EGO_MOD_PERCENT);
    EXPECT_EQ(e.mexp_mod, 200 * 4 + EGO_MOD_PERCENT);
    EXPECT_EQ(e.before, 1);
    EXPECT_EQ(e.blow[0].method, 1);
    EXPECT_EQ(e.blow[0].effect, 11);
    EXPECT_EQ(e.blow[0].d_dice, 1);
    EXPECT_EQ(e.blow[0].d_side, 6);
    // Dice and sides keep separate modes: "+1d=6" adds one die but sets the sides to 6. For blows
    // the modes are stored beside the values, not packed into them.
    EXPECT_EQ(e.blow_mode[0][0], EGO_MOD_ADD);
    EXPECT_EQ(e.blow_mode[0][1], EGO_MOD_SET);
    // Flag arrays count from 0, so index n holds word n + 1.
    EXPECT_EQ(e.need_flags[2], 1u << 0); // word 3
    // An R_CHAR_ word sets no flag bit; its last character is appended to the symbol list.
    EXPECT_EQ(e.need_symbols[0], 'o');
    EXPECT_EQ(e.forbid_flags[0], 1u << 0);
    EXPECT_EQ(e.forbid_symbols[0], 'T');
    EXPECT_EQ(e.forbid_symbols[1], 'k');
    EXPECT_EQ(e.add_flags[1], 1u << 1);
    EXPECT_EQ(e.add_flags[5], 1u << 4); // BLINK, word 6
    EXPECT_EQ(e.freq_innate, 20);
    EXPECT_EQ(e.remove_flags[0], 0xFFFFFFFFu);
    EXPECT_EQ(e.remove_flags[6], 0xFFFFFFFFu);
    // The spell words are cleared by the T line, since O covers race flags only.
    EXPECT_EQ(e.remove_flags[3], 0xFFFFFFFFu);
}

TEST(RaceEgoFile, UnknownModeCountsAsAdd)
{
    // The unknown sign is logged, but parsing goes on and the value is kept as an addition: 1 * 4
    // + EGO_MOD_ADD.
    parse_run r = egos("N:1:x\nI:?1:+1d+1:+1:+1:+1\n");
    ASSERT_EQ(r.err, 0);
    EXPECT_EQ(re_info[1].speed_mod, 1 * 4 + EGO_MOD_ADD);
    EXPECT_NE(r.log.find("Unknown monster ego value modifier ?."), std::string::npos) << r.log;
}

TEST(RaceEgoFile, Refusals)
{
    // Packing multiplies by four, so 600000000 would become 2400000000, above the 2147483647 that
    // a signed 32-bit field can hold. Unlike a race, an ego needs a sign before both parts of its
    // blow dice, so "1d1" is refused.
    struct {
        const char *text;
        int err;
        const char *log;
    } cases[] = {
        {"N:1:x\nB:HIT:HURT:+1d+1\nB:HIT:HURT:+1d+1\nB:HIT:HURT:+1d+1\nB:HIT:HURT:+1d+1\n"
         "B:HIT:HURT:+1d+1\n",
         1, "no more slots!"},
        {"N:1:x\nB:SLAP:HURT:+1d+1\n", 1, "invalid method!"},
        {"N:1:x\nB:HIT:BURN:+1d+1\n", 1, "invalid effect!"},
        {"N:1:x\nB:HIT:HURT:1d1\n", 1, "strange dice!"},
        {"N:1:x\nF:R_CHAR_a R_CHAR_b R_CHAR_c R_CHAR_d R_CHAR_e R_CHAR_f R_CHAR_g R_CHAR_h "
         "R_CHAR_i R_CHAR_j R_CHAR_k\n",
         1, ""},
        {"N:1:x\nS:1_IN_0\n", 1, ""},
        {"N:1:x\nG:a:?\n", 1, ""},
        {"N:1:x\nI:+1:+1d+1\n", 1, ""},
        {"N:1:x\nW:+1:1:+1\n", 1, ""},
        // Packed as value * 4 + mode, these would not fit their fields.
        {"N:1:x\nI:+1:+1d+1:+1:+1:+600000000\n", 1, "value out of range!"},
        {"N:1:x\nW:+1:1:+1:+600000000:B\n", 1, "value out of range!"},
        {"N:1:x\nM:BLINK\n", 5, "Unknown monster flag 'BLINK'."},
        {"N:1:x\nT:UNIQUE\n", 5, "Unknown monster flag 'UNIQUE'."},
        {"N:1:x\nD:text\n", 6, ""},
    };
    for (const auto &c : cases) {
        // Parsed once per row, so that the error and the log come from the same run.
        parse_run r = egos(c.text);
        EXPECT_EQ(r.err, c.err) << c.text;
        EXPECT_NE(r.log.find(c.log), std::string::npos) << c.text << r.log;
    }
    // Ten symbols fit; an empty F line is nothing.
    EXPECT_EQ(egos("N:1:x\nF:R_CHAR_a R_CHAR_b R_CHAR_c R_CHAR_d R_CHAR_e R_CHAR_f R_CHAR_g "
                   "R_CHAR_h R_CHAR_i R_CHAR_j\nF:\n")
                  .err,
              0);
    // Index 9 is the tenth and last symbol slot; the row above with eleven symbols is refused.
    EXPECT_EQ(re_info[1].need_symbols[9], 'j');
}

} // namespace
