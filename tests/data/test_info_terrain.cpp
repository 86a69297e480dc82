/*
 * Runs the feature, vault, trap and dungeon parsers on small texts and compares the resulting
 * records, texts and error codes. Four helpers join an alloc function and a parser through
 * parse_records, and the checks then read the global tables and the text blocks, where a record
 * stores offsets and not pointers. Where a parser keeps a count, such as rules, symbols or
 * effects, the tests go one past the limit and expect an error.
 */
#include "data/info_terrain.h"
#include "info_fixture.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

parse_run features(const std::string &r) { return parse_records(alloc_f_info, parse_f_info, r); }

parse_run vaults(const std::string &r) { return parse_records(alloc_v_info, parse_v_info, r); }

parse_run traps(const std::string &r) { return parse_records(alloc_tr_info, parse_tr_info, r); }

parse_run dungeons(const std::string &r) { return parse_records(alloc_d_info, parse_d_info, r); }

// ---------------------------------------------------------------------------
// Features

TEST(FeatureFile, DefaultsWithoutDescriptions)
{
    // Neither record has a D line, so all three descriptions come from the parser. The jump from
    // index 0 to 7 is allowed.
    ASSERT_EQ(features("N:0:nothing\nN:7:granite\nG:#:w\n").err, 0);
    const feature_kind_type &f = f_info[7];
    EXPECT_STREQ(f_text + f.text, "a wall blocking your way");
    EXPECT_STREQ(f_text + f.tunnel_text, "You cannot tunnel through that.");
    EXPECT_STREQ(f_text + f.block_text, "a wall blocking your way");
    // The two texts read the same but lie at different offsets, so each field has its own copy.
    EXPECT_NE(f.text, f.block_text);
    // Without an M line a feature mimics itself, hence 7 here and 0 for feature 0.
    EXPECT_EQ(f.mimic, 7);
    EXPECT_EQ(f_info[0].mimic, 0);
    EXPECT_STREQ(f_name + f.name, "granite");
    EXPECT_EQ(f.default_symbol, '#');
    EXPECT_EQ(f.default_color, 1);
}

TEST(FeatureFile, Directives)
{
    // The digit after D picks the text: 0 for text, 1 for tunnel_text, 2 for block_text. D:0 comes
    // twice to show that a later line replaces the earlier one and is not appended.
    ASSERT_EQ(features("N:3:door\n"
                       "D:0:a heavy door\n"
                       "D:1:It is too hard.\n"
                       "D:2:a door in the way\n"
                       "D:0:a closed door\n"
                       "M:300\n"
                       "S:r:o:y:g:b:h:q\n"
                       "E:2d6:10:FIRE\n"
                       "E:1d4:5:12\n"
                       "F:NO_WALK | DOOR | XXX1 | PROTECTED\n")
                  .err,
              0);
    const feature_kind_type &f = f_info[3];
    EXPECT_STREQ(f_text + f.text, "a closed door");
    EXPECT_STREQ(f_text + f.tunnel_text, "It is too hard.");
    EXPECT_STREQ(f_text + f.block_text, "a door in the way");
    EXPECT_EQ(f.mimic, 44); // stored as a byte
    // The letter q is no colour, yet the S line accepts it and stores 255. A G line with the same
    // letter is refused with error 1.
    const uint8_t shimmer[7] = {4, 3, 11, 5, 6, 31, 255};
    EXPECT_EQ(0, std::memcmp(f.shimmer_colors, shimmer, 7));
    EXPECT_EQ(f.effect_dice[0], 2);
    EXPECT_EQ(f.effect_sides[0], 6);
    EXPECT_EQ(f.effect_frequency[0], 10);
    // An effect type may be a name or a plain number: FIRE becomes 5, and 12 is taken as written.
    // The frequency is stored unchanged here, unlike in dungeon records, where it is multiplied by
    // ten.
    EXPECT_EQ(f.effect_type[0], 5);
    EXPECT_EQ(f.effect_type[1], 12);
    EXPECT_EQ(f.flags, (1u << 0) | (1u << 12) | (1u << 29) | (1u << 28));
}

TEST(FeatureFile, LineErrors)
{
    // A D line with an unknown text number counts as an unknown directive and gives 6, not 1.
    // Effect and flag names are case sensitive, so "fire" and "floor" fail, while a '|' at the end
    // of a flag line is harmless.
    struct error_case {
        const char *line;
        int err;
        const char *log;
    } cases[] = {
        {"D:3:what", 6, ""},
        {"D:x:what", 6, ""},
        {"G:#", 1, ""},
        {"G:#:q", 1, ""},
        {"G:", 1, ""},
        {"M:", 1, ""},
        {"M:x", 1, ""},
        {"S:r:o:y", 1, ""},
        {"E:2d6:10:BLAZE", 1, ""},
        {"E:2d6:10", 1, ""},
        {"E:2d6", 1, ""},
        {"E:fire", 1, ""},
        {"E:2d6:10:fire", 1, ""},
        {"F:FLOOR | floor", 5, "Unknown object flag 'floor'.\n"},
        {"F:FLOOR|", 0, ""},
        {"X:1", 6, ""},
    };
    for (const error_case &c : cases) {
        SCOPED_TRACE(c.line);
        // The N line in front makes sure that the error comes from the tested line and not from a
        // missing record.
        parse_run r = features(std::string("N:1:floor\n") + c.line + "\n");
        EXPECT_EQ(r.err, c.err);
        // The log is compared as a whole, so the cases with an empty text also prove that those
        // errors log nothing.
        EXPECT_EQ(r.log, c.log);
    }
}

TEST(FeatureFile, FourEffectsAtMost)
{
    std::string four = "N:1:lava\nE:1d1:1:FIRE\nE:1d2:1:5\nE:1d3:1:COLD\nE:1d4:1:RAISE\n";
    parse_run r = features(four);
    EXPECT_EQ(r.err, 0);
    // RAISE is accepted and stored as type 0, so a zero type alone does not show that a slot is
    // unused.
    EXPECT_EQ(f_info[1].effect_type[3], 0);
    r = features(four + "E:1d5:1:FIRE\n");
    EXPECT_EQ(r.err, 1);
    EXPECT_EQ(parse_error_line, 6);
}

TEST(FeatureFile, IndicesMustRise)
{
    // An equal index is refused as well, not just a smaller one.
    EXPECT_EQ(features("N:1:a\nN:1:b\n").err, 4);
}

TEST(FeatureFile, DescriptionWithoutText)
{
    ASSERT_EQ(features("N:1:a\nD:0\n").err, 0);
    // A D line without text is valid and replaces the default description with an empty string.
    EXPECT_STREQ(f_text + f_info[1].text, "");
}

TEST(FeatureFile, TextBlockFull)
{
    // The table is allocated by hand because the block size has to shrink between allocation and
    // parsing, which parse_records leaves no room for.
    alloc_f_info();
    // With their end marks the default texts take 25, 32 and 25 bytes, 82 in all. The input has a
    // version line and no record, so the defaults must be stored before the first N line is read.
    text_block_size = 80; // the third default text no longer fits with its room
    parse_run r = parse_text(parse_f_info, "V:1\n");
    EXPECT_EQ(r.err, 7);
}

// ---------------------------------------------------------------------------
// Vaults

TEST(VaultFile, MapRowsJoinedIntoOneText)
{
    ASSERT_EQ(vaults("N:1:Lesser cell\nX:7:10:3:5\nD:#####\nD:#.*.#\nD:#####\nF:NO_TELE | XXX1 | NO_ROTATE\n"
                     "N:4:Other\nD:..\n")
                  .err,
              0);
    const vault_plan_type &v = v_info[1];
    // Rows are joined without a separator, so the width is needed to find a cell: row 1, column 2
    // is character 1 * 5 + 2 = 7, the '*'.
    EXPECT_STREQ(v_text + v.text, "######.*.######");
    EXPECT_EQ(v.vault_kind, 7);
    EXPECT_EQ(v.rating, 10);
    EXPECT_EQ(v.height, 3);
    EXPECT_EQ(v.width, 5);
    EXPECT_EQ(v.flags, (1u << 1) | (1u << 7) | (1u << 31));
    EXPECT_STREQ(v_text + v_info[4].text, "..");
    EXPECT_STREQ(v_name + v_info[4].name, "Other");
}

TEST(VaultFile, Errors)
{
    // An X line needs all four numbers; here the width is missing.
    EXPECT_EQ(vaults("N:1:a\nX:7:10:3\n").err, 1);
    parse_run r = vaults("N:1:a\nF:HIVES | NOPE\n");
    EXPECT_EQ(r.err, 5);
    EXPECT_EQ(r.log, "Unknown vault flag 'NOPE'.\n");
    // A G line is valid for features but unknown in the vault file, hence 6.
    EXPECT_EQ(vaults("N:1:a\nG:#:w\n").err, 6);
    EXPECT_EQ(vaults("N:2:a\nN:2:b\n").err, 4);
}

// ---------------------------------------------------------------------------
// Traps

TEST(TrapFile, InformationLine)
{
    // Four records with different indices, because the index can change what the parser stores for
    // the level.
    ASSERT_EQ(traps("N:19:a\nI:30:80:3:4:10:2d8:R:9\nD:A trap \nD:door.\nF:DOOR | LEVEL2 | NO_ID\n"
                    "N:25:b\nI:1:1:1:1:10:1d1:w:0\n"
                    "N:133:c\nI:1:1:1:1:10:1d1:w:0\n"
                    "N:134:d\nI:1:1:1:1:10:1d1:q:0\n")
                  .err,
              0);
    const trap_type &t = tr_info[19];
    EXPECT_EQ(t.difficulty, 30);
    EXPECT_EQ(t.probability, 80);
    EXPECT_EQ(t.i_param_3, 3);
    EXPECT_EQ(t.i_param_4, 4);
    EXPECT_EQ(t.min_level, 10);
    EXPECT_EQ(t.dice, 2);
    EXPECT_EQ(t.sides, 8);
    EXPECT_EQ(t.color, 12);
    EXPECT_EQ(t.i_param_9, 9);
    EXPECT_EQ(t.flags, (1u << 1) | (1u << 17) | (1u << 31));
    // D lines are joined as they stand. The blank between "trap" and "door" is the one at the end
    // of the first line.
    EXPECT_STREQ(tr_text + t.text, "A trap door.");
    // The file says level 10 for this record, but the parser stores 15 for indices 25 and 133.
    // Indices 19 and 134 keep their 10.
    EXPECT_EQ(tr_info[25].min_level, 15);
    EXPECT_EQ(tr_info[133].min_level, 15);
    EXPECT_EQ(tr_info[134].min_level, 10);
    EXPECT_EQ(tr_info[134].color, 255); // not a colour letter: stored unchecked
}

TEST(TrapFile, Errors)
{
    // The dice field needs its 'd', so a bare "2" is malformed. The next case lacks the last
    // number.
    EXPECT_EQ(traps("N:1:a\nI:30:80:3:4:10:2:R:9\n").err, 1);
    EXPECT_EQ(traps("N:1:a\nI:30:80:3:4:10:2d8:R\n").err, 1);
    EXPECT_EQ(traps("N:1:a\nX:1\n").err, 6);
}

// ---------------------------------------------------------------------------
// Dungeon kinds

TEST(DungeonFile, RecordDefaultsAndPlainLines)
{
    // The two A lines differ by their count of numbers. Eight give three pairs of feature and
    // start percent followed by the two walls; three give the end percents of the same features.
    ASSERT_EQ(dungeons("N:1:Mines\n"
                       "D:MIN:Old tunnels \n"
                       "D:MIN:below the hills.\n"
                       "W:5:30:10:4:1000:2000\n"
                       "A:56:90:57:5:58:5:61:62\n"
                       "A:80:10:10\n"
                       "O:30:40:50:60\n"
                       "E:1d6:3:COLD\n"
                       "F:CAVE | NO_SHAFT | FILL_METHOD_3 | WILD_1_2__3_4 | FINAL_OBJECT_7 | FINAL_ARTIFACT_8 | FINAL_GUARDIAN_9\n")
                  .err,
              0);
    const dungeon_kind_type &d = d_info[1];
    EXPECT_STREQ(d_name + d.name, "Mines");
    // Built with an explicit length, so the check does not depend on an end mark after the three
    // letters.
    EXPECT_EQ(std::string(d.short_name, 3), "MIN");
    EXPECT_STREQ(d_text + d.text, "Old tunnels below the hills.");
    EXPECT_EQ(d.min_level, 5);
    EXPECT_EQ(d.max_level, 30);
    EXPECT_EQ(d.min_player_level, 10);
    EXPECT_EQ(d.w_param_4, 4);
    EXPECT_EQ(d.w_param_5, 1000);
    EXPECT_EQ(d.w_param_6, 2000);
    EXPECT_EQ(d.fill_feat[0].feature, 56);
    EXPECT_EQ(d.fill_feat[0].start_percent, 90);
    // This comes from the second A line; the first one gave only the start value of 90.
    EXPECT_EQ(d.fill_feat[0].end_percent, 80);
    EXPECT_EQ(d.fill_feat[2].feature, 58);
    EXPECT_EQ(d.fill_feat[2].end_percent, 10);
    EXPECT_EQ(d.outer_wall, 61);
    EXPECT_EQ(d.inner_wall, 62);
    const uint8_t o[4] = {30, 40, 50, 60};
    EXPECT_EQ(0, std::memcmp(d.o_params, o, 4));
    // The file says 3, and dungeon effects store ten times that.
    EXPECT_EQ(d.effect_frequency[0], 30);
    EXPECT_EQ(d.effect_type[0], 4);
    // Only CAVE and NO_SHAFT set bits. The other words carry numbers in their names, which go to
    // fields of their own, so both flag words must hold exactly one bit.
    EXPECT_EQ(d.flags1, 1u << 10);
    EXPECT_EQ(d.flags2, 1u << 29);
    EXPECT_EQ(d.fill_method, 3);
    const int32_t wild[4] = {1, 2, 3, 4};
    // WILD_1_2__3_4 gives four numbers in order, with a double underscore between the two pairs.
    EXPECT_EQ(0, std::memcmp(d.wild_params, wild, sizeof wild));
    EXPECT_EQ(d.final_object, 7);
    EXPECT_EQ(d.final_artifact, 8);
    EXPECT_EQ(d.final_guardian, 9);
    EXPECT_EQ(max_d_idx, 2);
}

TEST(DungeonFile, DefaultsOfANewRecord)
{
    ASSERT_EQ(dungeons("N:2:Plain\nN:5:Other\n").err, 0);
    // The second record is checked, which proves that the defaults are set for each N line and not
    // just once.
    const dungeon_kind_type &d = d_info[5];
    EXPECT_EQ(d.fill_method, 1);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(d.wild_params[k], -1);
        EXPECT_EQ(d.o_params[k], 20);
    }
    EXPECT_EQ(max_d_idx, 6);
    // Index 3 was skipped by the file. A name offset of 0 is how such a gap is recognised, since
    // max_d_idx counts gaps too.
    EXPECT_EQ(d_info[3].name, 0u); // undefined kind
}

TEST(DungeonFile, FloorPercentsStartAndEnd)
{
    // Six numbers give three pairs of feature and start percent, and three numbers give the end
    // percents. The second line must leave the features and start values alone.
    ASSERT_EQ(dungeons("N:1:a\nL:1:50:2:30:3:20\nL:0:60:40\n").err, 0);
    const dungeon_kind_type &d = d_info[1];
    const int feature[3] = {1, 2, 3}, start[3] = {50, 30, 20}, end[3] = {0, 60, 40};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(d.floor_feat[k].feature, feature[k]);
        EXPECT_EQ(d.floor_feat[k].start_percent, start[k]);
        EXPECT_EQ(d.floor_feat[k].end_percent, end[k]);
    }
}

TEST(DungeonFile, RuleTable)
{
    ASSERT_EQ(dungeons("N:1:a\nR:30:0\nR:70:1\n").err, 0);
    // Rule 0 has 30 percent and takes rolls 0 to 29; rule 1 takes the remaining 70, up to 99.
    for (int roll = 0; roll < 100; roll++)
        EXPECT_EQ(d_info[1].rule_table[roll], roll < 30 ? 0 : 1) << roll;
    EXPECT_EQ(d_info[1].rules[1].percent, 70);
    EXPECT_EQ(d_info[1].rules[1].mode, 1);

    ASSERT_EQ(dungeons("N:1:a\nR:30:0\n").err, 0);
    // Rolls 30 to 99 are not covered by a rule and fall back to rule 0, so the table has a valid
    // rule for each of the 100 rolls.
    for (int roll = 0; roll < 100; roll++)
        EXPECT_EQ(d_info[1].rule_table[roll], 0) << roll;

    // Three rules: 10, 20 and 30 percent; rolls from 60 up keep rule 0.
    ASSERT_EQ(dungeons("N:1:a\nR:10:0\nR:20:0\nR:30:0\n").err, 0);
    // The upper bounds add up: 10, then 10 + 20 = 30, then 30 + 30 = 60. Both sides of each bound
    // are tested.
    EXPECT_EQ(d_info[1].rule_table[9], 0);
    EXPECT_EQ(d_info[1].rule_table[10], 1);
    EXPECT_EQ(d_info[1].rule_table[29], 1);
    EXPECT_EQ(d_info[1].rule_table[30], 2);
    EXPECT_EQ(d_info[1].rule_table[59], 2);
    EXPECT_EQ(d_info[1].rule_table[60], 0);
}

TEST(DungeonFile, MonsterRules)
{
    // Nine flag names, six on the M line and three on the S line, reach nine different words of
    // the rule. The empty M and S lines are accepted and change nothing.
    ASSERT_EQ(dungeons("N:1:a\nR:50:2\nM:ORC | UNIQUE | WILD_ONLY | AQUATIC | RES_PSI | SMART | R_CHAR_o | R_CHAR_T\n"
                       "S:BR_FIRE | BA_COLD | HASTE\nM:\nS:\n"
                       "R:50:0\nM:R_CHAR_a|R_CHAR_b|R_CHAR_c|R_CHAR_d|R_CHAR_e\n")
                  .err,
              0);
    const dungeon_rule_type &r = d_info[1].rules[0];
    EXPECT_EQ(r.mode, 2);
    EXPECT_EQ(r.flags1, 1u << 0);
    EXPECT_EQ(r.flags2, 1u << 1);
    EXPECT_EQ(r.flags3, 1u << 0);
    EXPECT_EQ(r.flags4, 1u << 10);
    EXPECT_EQ(r.flags5, 1u << 3);
    EXPECT_EQ(r.flags6, 1u << 0);
    EXPECT_EQ(r.flags7, 1u << 0);
    EXPECT_EQ(r.flags8, 1u << 0);
    EXPECT_EQ(r.flags9, 1u << 31);
    // The symbols keep the order of the file. The explicit lengths here and below avoid relying on
    // an end mark, since five symbols are the most a rule takes.
    EXPECT_EQ(std::string(r.r_char, 2), "oT");
    EXPECT_EQ(std::string(d_info[1].rules[1].r_char, 5), "abcde");
}

TEST(DungeonFile, FlagWordsAndEmptyNames)
{
    // Positions 26 and 27 of the second table have empty names: an empty word sets bit 26.
    ASSERT_EQ(dungeons("N:1:a\nF:|TOWER\n").err, 0);
    EXPECT_EQ(d_info[1].flags1, 1u << 23);
    EXPECT_EQ(d_info[1].flags2, 1u << 26);

    parse_run r = dungeons("N:1:a\nF:TOWER | NOPE\n");
    EXPECT_EQ(r.err, 5);
    EXPECT_EQ(r.log, "Unknown dungeon type flag 'NOPE'.\n");

    r = dungeons("N:1:a\nR:100:0\nM:ORC | BR_FIRE\n");
    // BR_FIRE is a valid name, but only on an S line. M and S lines look names up in separate
    // sets, as the ORC case below shows from the other side.
    EXPECT_EQ(r.err, 5);
    EXPECT_EQ(r.log, "Unknown monster flag 'BR_FIRE'.\n");

    r = dungeons("N:1:a\nR:100:0\nS:ORC\n");
    EXPECT_EQ(r.err, 5);
    EXPECT_EQ(r.log, "Unknown monster flag 'ORC'.\n");

    // A symbol word has exactly one character after its prefix.
    r = dungeons("N:1:a\nR:100:0\nM:R_CHAR_ab\n");
    EXPECT_EQ(r.err, 5);
}

TEST(DungeonFile, WhatTheRecordCannotHoldIsRefused)
{
    // All of these return 1, even flags before the first rule, where the ego parser returns 6. The
    // symbol limit counts across M lines of one rule, and an N line closes the rules of the record
    // before it. L takes six or three numbers and A takes eight or three, so counts in between are
    // refused.
    struct refusal {
        const char *name;
        std::string records;
    } cases[] = {
        {"sixth rule", "N:1:a\nR:10:0\nR:10:0\nR:10:0\nR:10:0\nR:10:0\nR:10:0\n"},
        {"race flags before the first rule", "N:1:a\nM:ORC\n"},
        {"spell flags before the first rule", "N:1:a\nS:HASTE\n"},
        {"rule of an earlier record", "N:1:a\nR:10:0\nN:2:b\nM:ORC\n"},
        {"sixth symbol", "N:1:a\nR:10:0\nM:R_CHAR_a|R_CHAR_b|R_CHAR_c|R_CHAR_d|R_CHAR_e\nM:R_CHAR_f\n"},
        {"floor feature past the table", "N:1:a\nL:256:50:1:30:1:20\n"},
        {"negative fill feature", "N:1:a\nA:-1:90:57:5:58:5:61:62\n"},
        {"wall past the table", "N:1:a\nA:1:90:1:5:1:5:1:300\n"},
        {"four floor numbers", "N:1:a\nL:1:2:3:4\n"},
        {"five fill numbers", "N:1:a\nA:1:2:3:4:5\n"},
        {"short W", "N:1:a\nW:1:2:3:4:5\n"},
        {"short O", "N:1:a\nO:1:2:3\n"},
        {"R without mode", "N:1:a\nR:50\n"},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dungeons(c.records).err, 1);
    }
    // A fresh record starts its rules anew: five more are fine.
    EXPECT_EQ(dungeons("N:1:a\nR:10:0\nR:10:0\nR:10:0\nR:10:0\nR:10:0\n"
                       "N:2:b\nR:10:0\nR:10:0\nR:10:0\nR:10:0\nR:10:0\n")
                  .err,
              0);
}

TEST(DungeonFile, FrequencyTimesTenStaysInRange)
{
    ASSERT_EQ(dungeons("N:1:a\nE:1d1:2147483647:FIRE\nE:1d1:-2147483647:5\n").err, 0);
    // Ten times the given frequency does not fit into 32 bits, so the result is held at the
    // nearest limit and does not wrap round to the other sign.
    EXPECT_EQ(d_info[1].effect_frequency[0], INT32_MAX);
    EXPECT_EQ(d_info[1].effect_frequency[1], INT32_MIN);
}

} // namespace
