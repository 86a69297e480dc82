/*
 * Checks how skill points are spent, how race and class make up the starting skills, and how skill
 * values are read and announced. The spending tests use one standing character: they set its own
 * value and gain in p->s_info, call spend_skill_point and compare values and points left.
 * Relations, parents and flags come from the global s_info table, which some tests overwrite
 * before the call. Values are in thousandths of a level, so 1000 is one level and 50000 the cap.
 * The last three tests do without the fixture.
 */
#include "player_fixture.h"

#include "player/pending.h"

#include <vector>

namespace {

// One level-1 character in play with a few points to spend.
class Skills : public PlayerWorld {
protected:
    // Filled in by SetUp, after the base world exists. This character has player index 1, the
    // index the tests pass to spend_skill_point.
    player_type *p = nullptr;
    void SetUp() override
    {
        PlayerWorld::SetUp();
        p = add_standing("Learner", 10, 10);
        p->lev = 1;
        p->skill_points = 5;
    }
    // The mod is what one point adds to the value, in the same thousandths: a mod of 500 is half a
    // level.
    void set_skill(int s, int32_t value, uint16_t mod)
    {
        p->s_info[s].value = value;
        p->s_info[s].mod = mod;
    }
};

TEST_F(Skills, LevelCapsWhatOnePointMayRaise)
{
    set_skill(SKILL_SWORD, 2900, 500);
    // The level cap is compared with the value before the gain. At 2900 the spend is allowed and
    // gives 2900 + 500 = 3400; at 3400 the next one is refused and costs no point.
    spend_skill_point(1, SKILL_SWORD);
    EXPECT_EQ(p->s_info[SKILL_SWORD].value, 3400) << "the last point may carry it past 3000";
    EXPECT_EQ(p->skill_points, 4);
    EXPECT_TRUE(p->update & PU_SEND_SKILL_MODS);
    spend_skill_point(1, SKILL_SWORD);
    EXPECT_EQ(p->s_info[SKILL_SWORD].value, 3400);
    EXPECT_EQ(p->skill_points, 4);
}

TEST_F(Skills, RefusedSpendsChangeNothing)
{
    struct refusal {
        const char *what;
        int skill;
        int32_t value;
        uint16_t mod;
        int16_t points;
    } cases[] = {
        {"no points left", SKILL_SWORD, 0, 500, 0},
        {"no gain", SKILL_SWORD, 0, 0, 5},
        {"at the cap", SKILL_SWORD, 50000, 500, 5},
        {"a one-level skill already learnt", SKILL_FLY, 1000, 30, 5},
    };
    // A high character level keeps the level cap out of the way, so each row is refused for the
    // reason it names.
    p->lev = 60;
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.what);
        set_skill(c.skill, c.value, c.mod);
        p->skill_points = c.points;
        spend_skill_point(1, c.skill);
        EXPECT_EQ(p->s_info[c.skill].value, c.value);
        EXPECT_EQ(p->skill_points, c.points);
    }
    // Indices from the client outside 1..127 touch nothing.
    p->skill_points = 5;
    for (int bad : {0, -1, 128, 4000}) {
        spend_skill_point(1, bad);
        EXPECT_EQ(p->skill_points, 5);
    }
    // A player index not in play is ignored.
    spend_skill_point(2, SKILL_SWORD);
    // Nothing can be compared for an index without a character, so these two calls only have to
    // return.
    spend_skill_point(0, SKILL_SWORD);
}

TEST_F(Skills, OneLevelSkillsStopAtExactlyOneLevel)
{
    // The sum 990 + 30 = 1020 is cut to 1000. The second spend finds the skill learnt and is
    // refused, so just one of the five points is gone.
    set_skill(SKILL_CLIMB, 990, 30);
    spend_skill_point(1, SKILL_CLIMB);
    EXPECT_EQ(p->s_info[SKILL_CLIMB].value, 1000);
    spend_skill_point(1, SKILL_CLIMB);
    EXPECT_EQ(p->s_info[SKILL_CLIMB].value, 1000);
    EXPECT_EQ(p->skill_points, 4);
}

TEST_F(Skills, RelationsMoveOtherSkillsByTheirOwnGain)
{
    // A relation is a percentage of the other skill's own gain, not of the gain of the skill being
    // raised. Mastery gets 50% of 600, so 1000 + 300 = 1300. Magic loses 30% of 1000, and 100 -
    // 300 stops at 0. Crits would reach 49900 + 500 = 50400 and stops at 50000. The level cap does
    // not hold these side gains back, as the character is only level 1.
    s_info[SKILL_SWORD].relation[SKILL_AXE] = SKILL_EXCLUSIVE;
    s_info[SKILL_SWORD].relation[SKILL_MASTERY] = 50;
    s_info[SKILL_SWORD].relation[SKILL_MAGIC] = -30;
    s_info[SKILL_SWORD].relation[SKILL_CRITS] = 50;
    set_skill(SKILL_SWORD, 1000, 700);
    set_skill(SKILL_AXE, 4000, 800);
    set_skill(SKILL_MASTERY, 1000, 600);
    set_skill(SKILL_MAGIC, 100, 1000);
    set_skill(SKILL_CRITS, 49900, 1000);
    set_skill(SKILL_HAFTED, 1234, 999);   // relation 0: unchanged
    spend_skill_point(1, SKILL_SWORD);
    EXPECT_EQ(p->s_info[SKILL_SWORD].value, 1700);
    EXPECT_EQ(p->s_info[SKILL_AXE].value, 0) << "exclusive skills fall to 0";
    EXPECT_EQ(p->s_info[SKILL_MASTERY].value, 1300) << "half of its own gain";
    EXPECT_EQ(p->s_info[SKILL_MAGIC].value, 0) << "an opposed skill stops at 0";
    EXPECT_EQ(p->s_info[SKILL_CRITS].value, 50000) << "and a raised one at the cap";
    EXPECT_EQ(p->s_info[SKILL_HAFTED].value, 1234);
}

TEST_F(Skills, StartSkillsOpenTheBranchesAboveThem)
{
    // The class and race are each kept as an index and as a table pointer, and both are set so
    // that they agree.
    p->pclass = 1;
    p->prace = 0;
    p->class_ptr = &class_table[1];
    p->race_ptr = &race_table[0];
    // Tree: combat (1) > mastery (2) > sword (3); two skills that name each
    // other as parent must not hang the walk.
    s_info[SKILL_SWORD].father = SKILL_MASTERY;
    s_info[SKILL_MASTERY].father = SKILL_COMBAT;
    s_info[SKILL_COMBAT].father = 0;
    s_info[SKILL_INTERCEPT].father = SKILL_MISC;
    s_info[SKILL_MISC].father = SKILL_INTERCEPT;
    s_info[SKILL_STEALTH].flags = SKF1_HIDDEN;
    // A parent number like this must end the walk upwards and never be used as an index.
    s_info[SKILL_DIG].father = 300;   // outside the table
    init_player_skills(p);
    EXPECT_EQ(p->skill_points, 0);
    // The open mark goes to the skills above a started one and not to that skill itself: mastery
    // and combat are opened by sword, while sword stays closed.
    EXPECT_EQ(p->s_info[SKILL_MASTERY].dev, 1);
    EXPECT_EQ(p->s_info[SKILL_COMBAT].dev, 1);
    EXPECT_EQ(p->s_info[SKILL_MISC].dev, 1);
    EXPECT_EQ(p->s_info[SKILL_SWORD].dev, 0);
    EXPECT_EQ(p->s_info[SKILL_STEALTH].hidden, 1);
    EXPECT_EQ(p->s_info[SKILL_STEALTH].value, 1000);
    EXPECT_EQ(p->s_info[SKILL_INTERCEPT].value, 1000 + 1000);
    EXPECT_EQ(p->s_info[SKILL_INTERCEPT].mod, 800 + 150);
    EXPECT_EQ(p->s_info[SKILL_CLIMB].mod, 30);
    // Every skill is marked as changed, even one that got no starting value. The loop begins at 1
    // because index 0 is no skill.
    for (int s = 1; s < MAX_SKILLS; s++)
        EXPECT_EQ(p->s_info[s].changed, 1);
}

TEST(SkillOperators, EachOperatorOnValueAndGain)
{
    // A test race whose entries use every operator, on top of a warrior.
    player_type *p = alloc_player_record();
    static player_race_type race = {};
    // Each entry holds a skill, an operator and amount for the value, then an operator and amount
    // for the gain. For combat, '-' takes 500 from the warrior's 3000 and leaves 2500. With '='
    // the amounts 7 and 9 replace whatever stood there. The zeroed rest of the table names skill
    // 0.
    race.skills[0] = {SKILL_COMBAT, '-', 500, '%', 50};
    race.skills[1] = {SKILL_MASTERY, '=', 7, '=', 9};
    race.skills[2] = {SKILL_SWORD, '?', 100, 'x', 110};
    p->class_ptr = &class_table[1];
    p->race_ptr = &race;
    int32_t v = 0;
    int16_t m = 0;
    apply_race_class_skill(p, &v, &m, SKILL_COMBAT);
    EXPECT_EQ(v, 2500);
    EXPECT_EQ(m, 500);
    v = 0, m = 0;
    apply_race_class_skill(p, &v, &m, SKILL_MASTERY);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(m, 9);
    v = 0, m = 0;
    apply_race_class_skill(p, &v, &m, SKILL_SWORD);
    EXPECT_EQ(v, 0) << "an unknown operator sets 0";
    EXPECT_EQ(m, 0);
    free_player_record(p);
}

TEST(SkillReads, LevelAndScaled)
{
    player_type *p = alloc_player_record();
    p->s_info[SKILL_TRAPPING].value = 50000;
    p->s_info[SKILL_DODGE].value = 12345;
    // Levels are whole thousandths cut down, so 12345 gives 12. Scaling takes the share of the
    // cap: 12345 x 100 / 50000 = 24.69, which gives 24. An index past the table reads as 0.
    EXPECT_EQ(player_skill_level(p, SKILL_TRAPPING), 50);
    EXPECT_EQ(player_skill_level(p, SKILL_DODGE), 12);
    EXPECT_EQ(player_skill_scaled(p, SKILL_TRAPPING, 100), 100);
    EXPECT_EQ(player_skill_scaled(p, SKILL_DODGE, 100), 24);
    EXPECT_EQ(player_skill_level(p, 128), 0);
    free_player_record(p);
}

// Here from and to are in tenths of a level, unlike the stored values: 10 is one whole level and
// 500 the cap.
struct announce_case {
    int skill;
    int from, to;
    std::vector<std::string> messages;
};

TEST(SkillAnnouncements, ThresholdsCrossed)
{
    const std::string speed = "\xffGYour attack speed has become faster due to your training!";
    const std::string shoot = "\xffGYour shooting speed has become faster due to your training!";
    const std::string might = "\xffGYour general shooting power gains extra might due to your training!";
    // A message is due when the skill rises from below a threshold to it or past it. So 9 to 10
    // announces climbing, while 100 to 100 and any fall stay silent. The order of the messages is
    // compared too.
    const announce_case cases[] = {
        {SKILL_MARTIAL_ARTS, 99, 102, {"\xffGYou learn how to fall safely!", speed}},
        {SKILL_MARTIAL_ARTS, 102, 99, {}},
        {SKILL_MARTIAL_ARTS, 100, 100, {}},
        {SKILL_SLING, 99, 301, {shoot}},
        {SKILL_XBOW, 240, 500, {shoot, might}},
        {SKILL_SWORD, 0, 500, {speed}},
        {SKILL_COMBAT, 100, 420,
         {"\xffGYou got better at recognizing the power of unknown weapons.",
          "\xffGYou got better at recognizing the power of unknown ranged weapons and ammo.",
          "\xffGYou got better at recognizing the power of unknown magical items."}},
        {SKILL_DRUID_EXTRA, 140, 260,
         {"\xffGYou are able to cast bolt rune spells without breaking the runes!",
          "\xffGYou feel your potential unleashed."}},
        {SKILL_CLIMB, 9, 10, {"\xffGYou learn how to climb mountains!"}},
        {SKILL_RESCONF, 0, 10, {"\xffGYou learn how to keep a focussed mind and avoid confusion!"}},
        {SKILL_FLY, 0, 9, {}},
        {94, 0, 500, {}},
    };
    for (const announce_case &c : cases) {
        SCOPED_TRACE(c.skill);
        // The function fills in at most 16 pointers and returns how many it used. They are copied
        // into strings so that the comparison is by text and not by address.
        const char *out[16];
        int n = skill_ability_messages(c.skill, c.from, c.to, out, 16);
        std::vector<std::string> got(out, out + n);
        EXPECT_EQ(got, c.messages);
    }
}

} // namespace
