// Examination texts: the examine file of weapons, missiles and trap kits,
// the activation phrases, the damage lines, and the trial wield that leaves
// the player as he was.
#include "magic/project_fixture.h"

#include "core/files.h"
#include "core/message.h"
#include "object/examine.h"
#include "object/object_flag_bits.h"
#include "object/object_name.h"
#include "player/bonuses.h"

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ExamineTest : public ProjectTest {
protected:
    player_type *ann = nullptr;

    void SetUp() override
    {
        ProjectTest::SetUp();
        ASSERT_TRUE(set_temp_directory(dir.file("tmp").c_str()));
        open_level();
        ann = place("Ann", 20, 20);
        suppress_messages = 0;
    }

    void TearDown() override
    {
        if (ann && ann->infofile[0])
            unlink(ann->infofile);
        set_temp_directory(nullptr);
        ProjectTest::TearDown();
    }

    object_type weapon(const char *name, int tval, uint32_t flags1, int dd = 1, int ds = 4)
    {
        int k = add_kind(name, tval, 1);
        k_info[k].flags1 = flags1;
        object_type o;
        prepare_object(&o, k);
        o.dd = (uint8_t)dd;
        o.ds = (uint8_t)ds;
        o.ident |= IDENT_KNOWN;
        return o;
    }

    std::vector<std::string> examine(const object_type &o)
    {
        EXPECT_TRUE(examine_object(1, &o));
        std::vector<std::string> lines;
        std::istringstream in(read_file(ann->infofile));
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }

    static std::vector<std::string> with(const std::vector<std::string> &lines,
                                         const std::string &part)
    {
        std::vector<std::string> out;
        for (const std::string &l : lines)
            if (l.find(part) != std::string::npos)
                out.push_back(l);
        return out;
    }
};

std::string damage_text(int Ind, bool missile, const object_type &o, int m, int m2)
{
    FILE *f = std::tmpfile();
    if (missile)
        print_missile_damage_line(Ind, f, &o, m, m2, "one", "two");
    else
        print_damage_line(Ind, f, &o, m, m2, "one", "two");
    std::rewind(f);
    std::string out;
    for (int c; (c = std::fgetc(f)) != EOF;)
        out += (char)c;
    std::fclose(f);
    return out;
}

TEST_F(ExamineTest, DamageLinesInTenths)
{
    object_type o = weapon("Dagger", TV_SWORD, 0);
    struct damage_case {
        int blows, to_d, m, m2;
        const char *want;
    } cases[] = {
        {2, 0, 1, 0, "    5 against one\n"},                        // (1 + 4) x 5 x 2 = 50
        {1, 0, 3, 6, "    7.5 against one\n    15 against two\n"},
        {1, -9, 1, 0, "    0 against one\n"},
        {3, 0, 1, 0, "    7.5 against one\n"},
    };
    for (const damage_case &k : cases) {
        ann->num_blow = (int16_t)k.blows;
        ann->to_d_melee = (int16_t)k.to_d;
        EXPECT_EQ(damage_text(1, false, o, k.m, k.m2), k.want) << k.blows << " " << k.m;
    }
    // A long bow (might 3) and one extra might: 4 x (25 + 10 x (1 + 2)) = 220.
    object_type arrow = weapon("Arrow", TV_ARROW, 0);
    arrow.to_d = 1;
    int bow = add_kind("Long bow", TV_BOW, SV_LONG_BOW);
    prepare_object(&ann->inventory[INVEN_BOW], bow);
    ann->inventory[INVEN_BOW].to_d = 2;
    ann->xtra_might = 1;
    ann->to_d_ranged = 0;
    EXPECT_EQ(damage_text(1, true, arrow, 1, 2), "    22 against one\n    44 against two\n");
}

TEST_F(ExamineTest, FlameBrandedSwordAndItsTrialWield)
{
    object_type blade = weapon("Flame Blade", TV_SWORD, TR1_BRAND_FIRE | TR1_KILL_DRAGON |
                                                            TR1_SLAY_DRAGON);
    blade.ac = 11;   // armour the trial pass takes in, and must give back
    object_type old = weapon("Old Club", TV_HAFTED, 0);
    ann->inventory[INVEN_WIELD] = old;
    ann->tim_wraith = 5;
    suppress_messages = 0;
    recompute_player_bonuses(1);
    const int16_t blows = ann->num_blow, to_d = ann->to_d, to_h = ann->to_h, ac = ann->ac;
    std::vector<std::string> lines = examine(blade);
    ASSERT_GE(lines.size(), 4u);
    char name[OBJECT_NAME_LEN];
    describe_object(1, name, &blade, 1, 3);
    EXPECT_EQ(lines[0], name);
    EXPECT_EQ(lines[1], "It's a sword-type weapon.");
    EXPECT_EQ(with(lines, "extra damage from fire"),
              std::vector<std::string>{"It does extra damage from fire."});
    EXPECT_EQ(with(lines, "dragons"), (std::vector<std::string>{
                                          "It is a great bane of dragons.",
                                          lines[lines.size() - 5]}));
    EXPECT_NE(lines[lines.size() - 5].find(" against dragons"), std::string::npos);
    EXPECT_NE(lines[lines.size() - 4].find(" against non fire resistant creatures"),
              std::string::npos);
    EXPECT_NE(lines[lines.size() - 3].find(" against fire susceptible creatures"),
              std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find(" against all monsters"), std::string::npos);
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(with(lines, "Using it you would have").size(), 1u);

    // The player is as he was.
    EXPECT_EQ(std::memcmp(&ann->inventory[INVEN_WIELD], &old, sizeof old), 0);
    EXPECT_EQ(ann->tim_wraith, 5);
    EXPECT_EQ(ann->num_blow, blows);
    EXPECT_EQ(ann->to_d, to_d);
    EXPECT_EQ(ann->to_h, to_h);
    EXPECT_EQ(ann->ac, ac);
    EXPECT_EQ(suppress_messages, 0);
    suppress_messages = 1;
    examine(blade);
    EXPECT_EQ(suppress_messages, 1) << "the caller's suppression stays";
    suppress_messages = 0;
    EXPECT_EQ(ann->special_file_type, 1);
}

TEST_F(ExamineTest, LongNamesTrapKitsAndMissiles)
{
    std::string long_name(90, 'x');
    object_type o = weapon(long_name.c_str(), TV_CURIOSITY, 0);
    char name[OBJECT_NAME_LEN];
    describe_object(1, name, &o, 1, 3);
    std::string full = name;
    ASSERT_GT(full.size(), 77u);
    std::vector<std::string> lines = examine(o);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], full.substr(0, 77));
    EXPECT_EQ(lines[1], full.substr(77));

    int kit = add_kind("Trap kit", TV_TRAPKIT, 1);
    k_info[kit].flags2 = TRAP2_AUTOMATIC_5 | TRAP2_ONLY_UNDEAD;   // bits of SUST_STR and more
    k_info[kit].flags1 = TR1_STEALTH;
    object_type t;
    prepare_object(&t, kit);
    lines = examine(t);
    EXPECT_EQ(with(lines, "It "), (std::vector<std::string>{"It is well-hidden.",
                                                             "It can rearm itself.",
                                                             "It can only be set off by undead."}));

    object_type arrow = weapon("Arrow", TV_ARROW, 0);
    arrow.pval = 5;
    lines = examine(arrow);
    EXPECT_EQ(with(lines, "explodes"), std::vector<std::string>{"It explodes with fire."});
    EXPECT_EQ(with(lines, "chances to break"),
              std::vector<std::string>{"It has 50% chances to break upon hit."});
    EXPECT_EQ(with(lines, "avarage damage per shot").size(), 1u);
    EXPECT_EQ(ann->inventory[INVEN_AMMO].k_idx, 0);
}

TEST_F(ExamineTest, ActivationPhrases)
{
    struct activation_case {
        int tval, sval, name1, name2, pval;
        bool activate;
        const char *want;
    } cases[] = {
        {TV_SWORD, 1, 1, 0, 0, false, nullptr},
        {TV_SWORD, 1, 1, 0, 0, true, "illumination every 10+d10 turns"},
        {TV_DRAG_ARMOR, 4, 0, 0, 0, true, "Breathe fire every 200+d100 turns"},
        {TV_DRAG_ARMOR, 7, 0, 0, 0, true, nullptr},
        {TV_SWORD, 1, 0, 180, 0, true, "resistance every 150+d50 turns"},
        {TV_SWORD, 1, 0, 3, 0, true, nullptr},
        {TV_RING, 18, 0, 0, 0, true, "ball of fire and resist fire"},
        {TV_RING, SV_RING_POLYMORPH, 0, 0, 0, true, "memorize the form you are mimicing"},
        {TV_AMULET, 33, 0, 0, 0, true, "sleep monsters every 100+d100 turns"},
        {TV_CLOAK, 1, 0, 0, 0, true, nullptr},
    };
    for (const activation_case &k : cases) {
        int kind = add_kind("Thing", k.tval, k.sval, k.activate ? TR3_ACTIVATE : 0);
        object_type o;
        prepare_object(&o, kind);
        o.name1 = (uint8_t)k.name1;
        o.name2 = (uint8_t)k.name2;
        o.pval = k.pval;
        const char *got = describe_activation(&o);
        SCOPED_TRACE(std::to_string(k.tval) + "/" + std::to_string(k.sval));
        if (k.want)
            EXPECT_STREQ(got, k.want);
        else
            EXPECT_EQ(got, nullptr);
    }
    int kind = add_kind("Cloak", TV_CLOAK, 1, TR3_ACTIVATE);
    object_type o;
    prepare_object(&o, kind);
    EXPECT_EQ(with(examine(o), "activated"), std::vector<std::string>{"It can be activated."});
}

TEST_F(ExamineTest, ALinkAtTheOldPathIsNotWrittenThrough)
{
    std::string target = dir.file("precious.txt");
    write_file(target, "keep me\n");
    std::string link = std::string(temp_directory()) + "/quorxfer.AbC123";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::snprintf(ann->infofile, sizeof ann->infofile, "%s", link.c_str());
    object_type o = weapon("Rock", TV_CURIOSITY, 0);
    examine(o);
    EXPECT_EQ(read_file(target), "keep me\n");
    EXPECT_NE(std::string(ann->infofile), link);
    struct stat st;
    ASSERT_EQ(lstat(ann->infofile, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    unlink(link.c_str());
}

}  // namespace
