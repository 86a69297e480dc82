/*
 * Checks the parsers that fill the skill, store, owner and building action tables from
 * colon-separated text. Each helper hands a table's allocator and parser to parse_records, and the
 * tests then read the global arrays by record number or look at the returned error and log. Names
 * and descriptions are offsets into shared text blocks, not pointers. The store tests also need
 * the object table loaded first, because stock lines refer to objects.
 */
#include "data/info_misc.h"
#include "data/info_objects.h"
#include "info_fixture.h"
#include "object/building.h"
#include "object/object_kind.h"
#include "object/store.h"
#include "player/skills.h"

#include <gtest/gtest.h>

namespace {

// The records passed in carry no version line; a test that needs its own calls the allocator and
// parse_text itself.
parse_run skills(const std::string &r) { return parse_records(alloc_s_info, parse_s_info, r); }

parse_run stores(const std::string &r) { return parse_records(alloc_st_info, parse_st_info, r); }

parse_run owners(const std::string &r) { return parse_records(alloc_ow_info, parse_ow_info, r); }

parse_run actions(const std::string &r) { return parse_records(alloc_ba_info, parse_ba_info, r); }

TEST(SkillFile, RecordsInAnyOrderWithRelationsAndTree)
{
    // Relations and tree lines refer to skills by name, so those skills must already be defined.
    // Tree positions count the T lines in file order and do not follow the record numbers: skill 2
    // gets 1, skill 5 gets 2 and skill 9 gets 3.
    ASSERT_EQ(skills("N:5:Combat\nN:2:Weaponmastery\nN:9:Magic\n"
                     "f:Combat:Weaponmastery%50\n"
                     "O:Combat:Magic%30\n"
                     "T:Combat:Weaponmastery\n"
                     "T:Nobody:Combat\n"
                     "T:Combat:Magic\n")
                  .err,
              0);
    EXPECT_EQ(find_skill_by_name("Magic"), 9);
    EXPECT_EQ(find_skill_by_name("magic"), -1);
    EXPECT_EQ(s_info[5].relation[2], 50);
    // An O line stores its percentage negated, where an f line stores it as given.
    EXPECT_EQ(s_info[5].relation[9], -30);
    EXPECT_EQ(s_info[2].father, 5);
    EXPECT_EQ(s_info[2].tree_order, 1);
    // An unknown parent name is accepted and leaves -1, making the skill a root. An unknown child
    // is refused, as the Refusals test shows.
    EXPECT_EQ(s_info[5].father, -1);
    EXPECT_EQ(s_info[5].tree_order, 2);
    EXPECT_EQ(s_info[9].tree_order, 3);

    ASSERT_EQ(skills("N:1:Combat\nN:2:Magic\nf:Combat:Magic%50\nO:Magic:Combat%5\nE:Combat:Magic\n").err,
              0);
    // E overwrites both directions, the 50 set from 1 to 2 as well as the -5 set from 2 to 1.
    EXPECT_EQ(s_info[1].relation[2], SKILL_EXCLUSIVE);
    EXPECT_EQ(s_info[2].relation[1], SKILL_EXCLUSIVE);
}

TEST(SkillFile, TextsActionsAndFlags)
{
    ASSERT_EQ(skills("N:3:Sneakiness\nD:first\nD:second\nA:7:Hide\nA:7: quickly\nI:4:9\n"
                     "F:HIDDEN | MKEY_DIRECTION\n")
                  .err,
              0);
    const skill_definition_type &s = s_info[3];
    // Repeated D lines are joined with a line break, but repeated A lines are joined directly, so
    // the second A line has to bring its own space.
    EXPECT_STREQ(s_text + s.text, "first\nsecond");
    EXPECT_STREQ(s_text + s.action_text, "Hide quickly");
    EXPECT_EQ(s.action_mkey, 7);
    EXPECT_EQ(s.i_param_1, 4);
    EXPECT_EQ(s.i_param_2, 9);
    EXPECT_EQ(s.flags, SKF1_HIDDEN | (1u << 31));
}

TEST(SkillFile, Refusals)
{
    // Error 1 covers a malformed line or an unknown skill name, 2 a record number outside the
    // table, 3 a directive before any record, 5 an unknown flag and 6 an unknown directive letter.
    struct {
        const char *text;
        int err;
    } cases[] = {
        {"N:1:Combat\nE:Combat:Magic\nN:2:Magic\n", 1}, // Magic is not known yet
        {"N:1:Combat\nN:2:Magic\nO:Combat:Magic\n", 1},
        {"N:1:Combat\nN:2:Magic\nf:Combat:Magic%\n", 1},
        {"N:1:Combat\nE:Combat\n", 1},
        {"N:1:Combat\nT:Combat:Nobody\n", 1},
        {"N:1:Combat\nA:7\n", 1},
        {"N:1:Combat\nI:7\n", 1},
        {"N:1:Combat\nF:SECRET\n", 5},
        {"N:1:Combat\nZ:x\n", 6},
        {"D:no record\n", 3},
        {"N:128:Too far\n", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(skills(c.text).err, c.err) << c.text;
    EXPECT_NE(skills("N:1:Combat\nF:SECRET\n").log.find("(2)Unknown skill flag 'SECRET'."),
              std::string::npos);
    // The version line must hold three numbers in this file.
    alloc_s_info();
    EXPECT_EQ(parse_text(parse_s_info, "V:4.4\nN:1:Combat\n").err, 2);
}

TEST(StoreFile, Directives)
{
    alloc_k_info();
    // Gives the stock lines below something to find: kind 1 by its name and kind 2 by the pair
    // 17:1.
    ASSERT_EQ(parse_text(parse_k_info, "V:1\nN:1:Flask of oil\nI:77:0:0\nN:2:Arrow\nI:17:1:0\n").err, 0);
    ASSERT_EQ(stores("N:1:General Store\n"
                     "I:80:flask OF OIL\n"
                     "I:40:Nothing like it\n"
                     "T:50:17:1\n"
                     "T:50:5:300\n"
                     "W:60\n"
                     "O:1:2:3:4\n"
                     "A:1:2:3:4:5:6\n"
                     "G:1:U\n"
                     "F:ALL_ITEM | BUY50\n"
                     "N:3:Armoury\nW:20\n")
                  .err,
              0);
    const store_info_type &s = st_info[1];
    ASSERT_EQ(s.table_num, 4);
    EXPECT_EQ(s.table[0].kind, 1);
    EXPECT_EQ(s.table[0].chance, 80);
    // A name that matches no object still takes a table slot, with kind 0, so the entries after it
    // keep their positions.
    EXPECT_EQ(s.table[1].kind, 0);
    EXPECT_EQ(s.table[2].kind, 2);
    // The pair 5:300 does not name one object; it is stored as 10000 + 5.
    EXPECT_EQ(s.table[3].kind, 10005);
    // The 60 in the file is limited to 48, while the 20 of store 3 is kept.
    EXPECT_EQ(s.stock_size, 48);
    EXPECT_EQ(s.owners[3], 4);
    EXPECT_EQ(s.actions[5], 6);
    EXPECT_EQ(s.symbol, '1');
    EXPECT_EQ(s.colour, 15);
    EXPECT_EQ(s.flags, (1u << 7) | (1u << 29));
    EXPECT_EQ(st_info[3].stock_size, 20);
    // One more than the highest record number, 3, so the gap at 2 and slot 0 are included.
    EXPECT_EQ(store_type_count, 4);
}

TEST(StoreFile, Refusals)
{
    std::string full = "N:1:x\n";
    // Exactly STORE_TABLE_SIZE entries are accepted, and one more gives error 1.
    for (int i = 0; i < STORE_TABLE_SIZE; i++)
        full += "T:10:5:300\n";
    EXPECT_EQ(stores(full).err, 0);
    EXPECT_EQ(stores(full + "T:10:5:300\n").err, 1);

    // A negative stock size is refused, unlike one that is too large. Record numbers must rise
    // here, so 1 after 2 gives error 4, whereas skill records may come in any order.
    struct {
        const char *text;
        int err;
    } cases[] = {
        {"N:1:x\nI:80\n", 1},
        {"N:1:x\nI:80:\n", 1},
        {"N:1:x\nT:50:5\n", 1},
        {"N:1:x\nW:-3\n", 1},
        {"N:1:x\nO:1:2:3\n", 1},
        {"N:1:x\nO:1:2:3:96\n", 1}, // no such owner slot
        {"N:1:x\nA:1:2:3:4:5\n", 1},
        {"N:1:x\nA:1:2:3:4:5:64\n", 1},
        {"N:1:x\nG:1:?\n", 1},
        {"N:1:x\nF:CHEAP\n", 5},
        {"N:1:x\nX:1\n", 6},
        {"N:2:x\nN:1:y\n", 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stores(c.text).err, c.err) << c.text;
    EXPECT_NE(stores("N:1:x\nF:CHEAP\n").log.find("Unknown store flag 'CHEAP'."), std::string::npos);
}

TEST(OwnerFile, Directives)
{
    ASSERT_EQ(owners("N:2:Grip, Farmer\nI:300:1:2:3:4\nC:130:110:100\nL:Human | Warrior\n"
                     "H:Half-Troll Runemaster\n")
                  .err,
              0);
    const store_owner_type &o = ow_info[2];
    // The file gives the price limit in tens: 300 becomes 3000.
    EXPECT_EQ(o.max_price, 3000);
    EXPECT_EQ(o.i_param_2, 1);
    EXPECT_EQ(o.greed, 2);
    EXPECT_EQ(o.i_param_4, 3);
    EXPECT_EQ(o.i_param_5, 4);
    EXPECT_EQ(o.disfavoured_factor, 130);
    EXPECT_EQ(o.normal_factor, 110);
    EXPECT_EQ(o.favoured_factor, 100);
    // L fills the favoured masks and H the disfavoured ones. Race and class names may share a
    // line, and each word sets a bit in the mask it belongs to.
    EXPECT_EQ(o.favoured_races, 1ull << 0);
    EXPECT_EQ(o.favoured_classes, 1ull << 1);
    EXPECT_EQ(o.disfavoured_races, 1ull << 7);
    EXPECT_EQ(o.disfavoured_classes, 1ull << 11);

    parse_run r = owners("N:1:x\nL:Orc\n");
    EXPECT_EQ(r.err, 5);
    EXPECT_NE(r.log.find("Unknown race/class/realm flag 'Orc'."), std::string::npos);
    EXPECT_EQ(owners("N:1:x\nI:1:2:3:4\n").err, 1);
    EXPECT_EQ(owners("N:1:x\nC:1:2\n").err, 1);
    EXPECT_EQ(owners("N:1:x\nG:a:w\n").err, 6);
}

TEST(BuildingActionFile, Directives)
{
    ASSERT_EQ(actions("N:4:Rest for the night\nC:100:300:200\nI:17:1:r:5\n").err, 0);
    const building_action_type &b = ba_info[4];
    // The file order is disfavoured, normal, favoured. The three different prices would show a
    // swap.
    EXPECT_EQ(b.price_disfavoured, 100);
    EXPECT_EQ(b.price_favoured, 200);
    EXPECT_EQ(b.price_normal, 300);
    EXPECT_EQ(b.action_type, 17);
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(b.letter, 'r');
    EXPECT_EQ(b.flag, 5u);
    EXPECT_EQ(actions("N:1:x\nC:1:2\n").err, 1);
    EXPECT_EQ(actions("N:1:x\nI:1:2:r\n").err, 1);
    EXPECT_EQ(actions("N:1:x\nW:1\n").err, 6);
}

} // namespace
