// Experience and level: the table, awards with the factor and the cap,
// drains and the level adjustment.
#include "player/experience.h"

#include "player_fixture.h"

namespace {

// Drives award_experience, drain_experience and adjust_player_level on one character, index 1, and
// checks his points and levels. He starts at level 1 with factor 100, at which an award counts in
// full. set_exp writes the points directly, past the award's factor and caps, then lets the level
// follow.
class Experience : public PlayerWorld {
protected:
    player_type *p = nullptr;
    void SetUp() override
    {
        PlayerWorld::SetUp();
        p = add_standing("Orlen", 10, 10);
        p->lev = p->max_lev = p->max_plv = 1;
        p->expfact = 100;
    }
    void set_exp(int32_t e)
    {
        p->exp = p->max_exp = e;
        adjust_player_level(1);
    }
};

} // namespace

TEST_F(Experience, TableHoldsTheLevelNeeds)
{
    // Entry i is the need of level i + 2: 10 points for level 2, 7000000 at entry 49 for level 51.
    // Entries 99 and 100 lie beyond level 100, where the levels end.
    EXPECT_EQ(player_exp[0], 10);
    EXPECT_EQ(player_exp[24], 17500);
    EXPECT_EQ(player_exp[49], 7000000);
    EXPECT_EQ(player_exp[98], 999000000);
    EXPECT_EQ(player_exp[99], 999999998);
    EXPECT_EQ(player_exp[100], 999999999);
    for (int i = 1; i <= 100; i++)
        EXPECT_GT(player_exp[i], player_exp[i - 1]) << i;
}

TEST_F(Experience, LevelFollowsExperience)
{
    struct { int32_t exp; int lev; } cases[] = {
        {0, 1}, {9, 1}, {10, 2}, {24, 2}, {25, 3}, {6999999, 50}, {7000000, 51},
        {999999999, 100},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.exp);
        p->lev = p->max_lev = 1;
        set_exp(c.exp);
        EXPECT_EQ(p->lev, c.lev);
        EXPECT_EQ(p->max_lev, c.lev);
    }
    // One point below the need loses the level again.
    p->lev = p->max_lev = p->max_plv = 1;
    set_exp(player_exp[8]);
    EXPECT_EQ(p->lev, 10);
    // Entry 8 is the need of level 10. Only exp drops, so the level falls to 9 while max_plv
    // remembers 10.
    p->exp = player_exp[8] - 1;
    adjust_player_level(1);
    EXPECT_EQ(p->lev, 9);
    EXPECT_EQ(p->max_plv, 10);
}

TEST_F(Experience, NewLevelsGiveSkillPointsOnce)
{
    // Four new levels at 5 skill points each make 20. The drain leaves 70 - 65 = 5 experience,
    // under the 10 of level 2.
    award_experience(1, 70);    // level 1 to 5
    EXPECT_EQ(p->lev, 5);
    EXPECT_EQ(p->skill_points, 20);
    drain_experience(1, 65);    // back to level 1
    EXPECT_EQ(p->lev, 1);
    award_experience(1, 65);    // regained levels bring nothing
    EXPECT_EQ(p->lev, 5);
    EXPECT_EQ(p->skill_points, 20);
}

TEST_F(Experience, AwardFactorGhostAndCap)
{
    // At factor 250 a gain of 1 would round down to 0 and is raised to 1; a ghost's half of 1 is
    // not raised.
    p->expfact = 250;
    award_experience(1, 1);
    EXPECT_EQ(p->exp, 1);                   // never less than 1
    p->ghost = 1;
    award_experience(1, 1);
    EXPECT_EQ(p->exp, 1);                   // half of 1
    p->ghost = 0;
    p->expfact = 100;
    award_experience(1, 0);
    award_experience(1, -50);
    EXPECT_EQ(p->exp, 1);

    set_exp(6999990);
    // 6999990 + 1000 would pass 7000000, the need of level 51; without total_winner the points
    // stop one short of it.
    award_experience(1, 1000);
    EXPECT_EQ(p->exp, 6999999);
    EXPECT_EQ(p->lev, 50);
    award_experience(1, 1000);
    EXPECT_EQ(p->exp, 6999999);

    p->total_winner = 1;
    award_experience(1, INT64_MAX);         // 64-bit products, clamped when stored
    EXPECT_EQ(p->exp, PY_MAX_EXP);
    EXPECT_EQ(p->lev, 100);
}

TEST_F(Experience, DrainedCharacterRegainsHisMaximum)
{
    set_exp(5000);
    p->exp = 1000;
    adjust_player_level(1);
    award_experience(1, 100);
    EXPECT_EQ(p->exp, 1100);
    EXPECT_EQ(p->max_exp, 5010);            // a tenth of the gain
}

TEST_F(Experience, DrainStopsAtOneOrZero)
{
    set_exp(50);
    drain_experience(1, 50);
    EXPECT_EQ(p->exp, 0);
    set_exp(50);
    // Draining exactly what he has may reach 0, but asking for more stops at 1.
    drain_experience(1, 51);
    EXPECT_EQ(p->exp, 1);
    EXPECT_EQ(p->max_exp, 50);
}

TEST_F(Experience, UnvalidatedAccountStopsAtLevel25)
{
    p->inval = 1;
    set_exp(player_exp[28]);                // enough for level 30
    EXPECT_EQ(p->lev, 25);
    EXPECT_EQ(p->max_lev, 30);
    p->inval = 0;
    // The hold at 25 takes no points away, so clearing inval and adjusting again brings level 30
    // at once.
    adjust_player_level(1);
    EXPECT_EQ(p->lev, 30);
}

TEST_F(Experience, MindLinkSharesTheGain)
{
    player_type *q = add_standing("Wren", 12, 12);
    q->id = 77;
    q->lev = q->max_lev = q->max_plv = 1;
    q->expfact = 100;
    // The link holds the partner's id, not his index. 100 is split into 50 and 50; once nobody has
    // id 77 the full 100 stays here, 50 + 100 = 150.
    p->esp_link = 77;
    p->esp_link_type = 1;
    p->esp_link_flags = 4;
    award_experience(1, 100);
    EXPECT_EQ(p->exp, 50);
    EXPECT_EQ(q->exp, 50);
    // A partner who left ends the link; the award goes on alone.
    q->id = 78;
    award_experience(1, 100);
    EXPECT_EQ(p->exp, 150);
    EXPECT_EQ(p->esp_link, 0);
}
