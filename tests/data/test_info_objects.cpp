/*
 * Feeds short record texts to the object kind, artifact and ego item parsers and checks the
 * tables, error codes and log text they leave behind. Three helpers pair an alloc function with
 * its parser and hand both to parse_records, which returns the error code and the log. The parsed
 * values are then read from the global tables k_info, a_info and e_info, so checks have to follow
 * the run they belong to.
 */
#include "data/info_objects.h"
#include "info_fixture.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/object_kind.h"

#include <gtest/gtest.h>

namespace {

parse_run kinds(const std::string &r) { return parse_records(alloc_k_info, parse_k_info, r); }

parse_run artifacts(const std::string &r) { return parse_records(alloc_a_info, parse_a_info, r); }

parse_run egos(const std::string &r) { return parse_records(alloc_e_info, parse_e_info, r); }

TEST(ObjectKindFile, RecordsCountedInFileOrder)
{
    // The numbers 7, 3 and 900 in the N lines are ignored: kinds take slots 1, 2 and 3 as they
    // come, so the order of the file decides a kind's index.
    ASSERT_EQ(kinds("N:7:Dagger\nN:3:Ration\nN:900:Torch\n").err, 0);
    EXPECT_STREQ(k_name + k_info[1].name_offset, "Dagger");
    EXPECT_STREQ(k_name + k_info[2].name_offset, "Ration");
    EXPECT_STREQ(k_name + k_info[3].name_offset, "Torch");
    EXPECT_EQ(k_info[4].name_offset, 0u);
    // One past the last used slot, not the number of records: three records fill slots 1 to 3,
    // giving 4.
    EXPECT_EQ(max_k_idx, 4);
}

TEST(ObjectKindFile, Directives)
{
    ASSERT_EQ(kinds("N:1:Long Sword\n"
                    "G:|:W\n"
                    "I:23:17:2\n"
                    "W:10:3:130:300\n"
                    "A:10/5:40\n"
                    "P:4:2d5:-1:3:7\n"
                    "F:SLAY_EVIL | RES_FIRE | SH_FIRE\n"
                    "F:FLY|TEMPORARY ESP_ALL\n"
                    "D:Described, but kinds keep no text.\n")
                  .err,
              0);
    const object_kind_type &k = k_info[1];
    EXPECT_EQ(k.default_symbol, '|');
    EXPECT_EQ(k.tval, 23);
    EXPECT_EQ(k.sval, 17);
    EXPECT_EQ(k.pval, 2);
    EXPECT_EQ(k.level, 10);
    EXPECT_EQ(k.extra, 3);
    EXPECT_EQ(k.weight, 130);
    EXPECT_EQ(k.cost, 300);
    EXPECT_EQ(k.alloc_depth[0], 10);
    EXPECT_EQ(k.alloc_rarity[0], 5);
    // The second pair, "40", has no slash, so its rarity becomes 1. The unused third slot keeps
    // rarity 0.
    EXPECT_EQ(k.alloc_depth[1], 40);
    EXPECT_EQ(k.alloc_rarity[1], 1);
    EXPECT_EQ(k.alloc_rarity[2], 0);
    EXPECT_EQ(k.ac, 4);
    EXPECT_EQ(k.dd, 2);
    EXPECT_EQ(k.ds, 5);
    EXPECT_EQ(k.to_h, -1);
    EXPECT_EQ(k.to_d, 3);
    EXPECT_EQ(k.to_a, 7);
    // Six names end up in six different words. Comparing whole words also proves that neither F
    // line disturbed bits set by the other and that both '|' and a blank separate names.
    EXPECT_EQ(k.flags1, 1u << 17);
    EXPECT_EQ(k.flags2, 1u << 18);
    EXPECT_EQ(k.flags3, 1u << 0);
    EXPECT_EQ(k.flags4, 1u << 4);
    EXPECT_EQ(k.flags5, 1u << 0);
    EXPECT_EQ(k.esp, 1u << 31);
}

TEST(ObjectKindFile, AllocationPairs)
{
    ASSERT_EQ(kinds("N:1:a\nA:10/0\nN:2:b\nA:\nN:3:c\nA:1/2:3/4:5/6:7/8\n").err, 0);
    EXPECT_EQ(k_info[1].alloc_depth[0], 10);
    // A written rarity of 0 is stored as 1, while the empty "A:" of record 2 fills no slot and
    // leaves 0.
    EXPECT_EQ(k_info[1].alloc_rarity[0], 1);
    EXPECT_EQ(k_info[2].alloc_rarity[0], 0);
    EXPECT_EQ(k_info[3].alloc_depth[3], 7);
    EXPECT_EQ(k_info[3].alloc_rarity[3], 8);
}

TEST(ObjectKindFile, SecondNamesOfFlags2SetTheSameBits)
{
    ASSERT_EQ(kinds("N:1:kit\nF:AUTOMATIC_5 | ONLY_EVIL\nN:2:amulet\nF:SUST_STR\n").err, 0);
    // AUTOMATIC_5 and SUST_STR share bit 0 of flags2, so the stored word cannot tell which name
    // the file used.
    EXPECT_EQ(k_info[1].flags2, (1u << 0) | (1u << 10));
    EXPECT_EQ(k_info[2].flags2, 1u << 0);
}

TEST(ObjectKindFile, Refusals)
{
    // The expected codes are 1 for a malformed line, 3 for a directive before the first N line, 5
    // for an unknown flag name and 6 for an unknown directive letter.
    struct {
        const char *text;
        int err;
    } cases[] = {
        {"N:1:x\nA:1/1:2/1:3/1:4/1:5/1\n", 1}, // a fifth allocation pair has no room
        {"N:1:x\nA:300/1\n", 1},               // beyond the 256 levels
        {"N:1:x\nG:|\n", 1},
        {"N:1:x\nG:|:?\n", 1},                 // no colour letter
        {"N:1:x\nI:1:2\n", 1},
        {"N:1:x\nW:1:2:3\n", 1},
        {"N:1:x\nP:1:2:3:4:5\n", 1},
        {"N:1:x\nF:SPEED | HASTE\n", 5},
        {"N:1:x\nQ:what\n", 6},
        {"I:1:2:3\n", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kinds(c.text).err, c.err) << c.text;
    parse_run r = kinds("N:1:x\nF:SPEED | HASTE\n");
    EXPECT_NE(r.log.find("Unknown object flag 'HASTE'."), std::string::npos) << r.log;
}

TEST(ObjectKindFile, TheCapacityEndsAtRecord1023)
{
    // Slot 0 is not given to a record, so 1023 records fill slots 1 to 1023 and max_k_idx reaches
    // 1024. One more record returns 2.
    std::string text;
    for (int i = 0; i < 1023; i++)
        text += "N:0:k\n";
    EXPECT_EQ(kinds(text).err, 0);
    EXPECT_EQ(max_k_idx, 1024);
    EXPECT_EQ(kinds(text + "N:0:one too many\n").err, 2);
}

TEST(ObjectKindFile, FindKindIndexTakesTheLowest)
{
    ASSERT_EQ(kinds("N:1:a\nI:5:1:0\nN:2:b\nI:5:2:0\nN:3:c\nI:5:2:0\n").err, 0);
    // Kinds 2 and 3 both have tval 5 and sval 2, and the lower index wins. A pair nobody has gives
    // 0, which cannot be mistaken for a record because those start at 1.
    EXPECT_EQ(find_kind_index(5, 2), 2);
    EXPECT_EQ(find_kind_index(5, 9), 0);
}

TEST(ArtifactFile, EveryArtifactResistsTheElements)
{
    ASSERT_EQ(artifacts("N:1:the Phial\nI:39:4:1\nW:5:3:10:10000\nP:0:1d1:0:0:0\nD:text\nZ:x\n"
                        "N:2:the Blade\nF:SPEED\n")
                  .err,
              0);
    const uint32_t ignore3 = TR3_IGNORE_ACID | TR3_IGNORE_ELEC | TR3_IGNORE_FIRE | TR3_IGNORE_COLD;
    // Record 1 has no F line, so these bits come from the parser itself. In record 2 SPEED is
    // added to them and does not replace them.
    EXPECT_EQ(a_info[1].flags3, ignore3);
    EXPECT_EQ(a_info[1].flags5, TR5_IGNORE_WATER);
    EXPECT_EQ(a_info[1].level, 5);
    EXPECT_EQ(a_info[1].rarity, 3);
    EXPECT_EQ(a_info[1].cost, 10000);
    EXPECT_EQ(a_info[2].flags1, 1u << 12);
    EXPECT_EQ(a_info[2].flags3, ignore3);
    EXPECT_EQ(max_a_idx, 3);

    parse_run r = artifacts("N:1:x\nF:WINGS\n");
    EXPECT_EQ(r.err, 5);
    EXPECT_NE(r.log.find("Unknown artifact flag 'WINGS'."), std::string::npos);
    // Artifacts keep the index written in the file, which therefore has to rise: 2 after 3 returns
    // 4.
    EXPECT_EQ(artifacts("N:3:x\nN:2:y\n").err, 4);
}

TEST(EgoFile, GroupsAndRanges)
{
    ASSERT_EQ(egos("N:4:of Speed\n"
                   "T:23:0:99\nT:24:1:5\n"
                   "X:B:20:15\n"
                   "W:30:2:8:4000\n"
                   "C:3:-4:5:2\n"
                   "R:100\nF:SPEED | R_ESP\n"
                   "R:50\nF:FREE_ACT\n")
                  .err,
              0);
    const ego_item_type &e = e_info[4];
    EXPECT_EQ(e.kind_tval[0], 23);
    EXPECT_EQ(e.kind_max_sval[0], 99);
    EXPECT_EQ(e.kind_tval[1], 24);
    EXPECT_EQ(e.kind_min_sval[1], 1);
    // An unused kind slot holds 255, not 0.
    EXPECT_EQ(e.kind_tval[2], 255);
    EXPECT_EQ(e.before, 1);
    EXPECT_EQ(e.rating, 15);
    EXPECT_EQ(e.level, 30);
    EXPECT_EQ(e.rarity, 2);
    EXPECT_EQ(e.rarity_max, 8);
    EXPECT_EQ(e.cost, 4000);
    EXPECT_EQ(e.max_to_d, -4);
    EXPECT_EQ(e.max_pval, 2);
    EXPECT_EQ(e.group_chance[0], 100);
    EXPECT_EQ(e.group_flags1[0], 1u << 12);
    EXPECT_EQ(e.group_powers[0], 1u << 23);
    EXPECT_EQ(e.group_chance[1], 50);
    // An F line fills the group opened by the latest R line, so FREE_ACT lands in group 1 and
    // leaves flags1 there at zero.
    EXPECT_EQ(e.group_flags2[1], 1u << 14);
    EXPECT_EQ(e.group_flags1[1], 0u);

    ASSERT_EQ(egos("N:1:x\nX:A:0:0\n").err, 0);
    EXPECT_EQ(e_info[1].before, 0);
}

TEST(EgoFile, Refusals)
{
    struct {
        const char *text;
        int err;
    } cases[] = {
        {"N:1:x\nF:SPEED\n", 6}, // flags before any group
        {"N:1:x\nT:1:0:0\nT:2:0:0\nT:3:0:0\nT:4:0:0\nT:5:0:0\nT:6:0:0\nT:7:0:0\n", 1},
        {"N:1:x\nR:1\nR:2\nR:3\nR:4\nR:5\nR:6\n", 1},
        {"N:1:x\nX:B:1\n", 1},
        {"N:1:x\nC:1:2:3\n", 1},
        {"N:1:x\nR:10\nF:SLOWNESS\n", 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(egos(c.text).err, c.err) << c.text;
    // A new record starts its groups afresh.
    EXPECT_EQ(egos("N:1:x\nR:10\nN:2:y\nF:SPEED\n").err, 6);
}

} // namespace
