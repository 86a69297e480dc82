// The timed-effect setters: clamping, starts and ends, and the special rules.
#include "player/timed.h"

#include "player_fixture.h"

#include <functional>

namespace {

class Timed : public PlayerWorld {
protected:
    player_type *p = nullptr;
    void SetUp() override
    {
        PlayerWorld::SetUp();
        // He is the first character, so index 1 in the calls below is his.
        // WraithFormCannotEndInsideAWall changes the grid at 10, 10 under him.
        p = add_standing("Tamsin", 10, 10);
        p->lev = 10;
    }
};

// The member pointer reads the counter and the function sets it, so one loop can test them all.
// The lambdas give setters with further arguments, such as set_fast(), the same two-argument form.
struct counter_case {
    const char *name;
    int16_t player_type::*field;
    std::function<int(int, int)> set;
};

const counter_case counters[] = {
    {"blind", &player_type::blind, [](int i, int v) { return set_blind(i, v); }},
    {"confused", &player_type::confused, [](int i, int v) { return set_confused(i, v); }},
    {"afraid", &player_type::afraid, [](int i, int v) { return set_afraid(i, v); }},
    {"paralyzed", &player_type::paralyzed, [](int i, int v) { return set_paralyzed(i, v); }},
    {"hero", &player_type::hero, [](int i, int v) { return set_hero(i, v); }},
    {"oppose_fire", &player_type::oppose_fire, [](int i, int v) { return set_oppose_fire(i, v); }},
    {"oppose_pois", &player_type::oppose_pois, [](int i, int v) { return set_oppose_pois(i, v); }},
    {"fast", &player_type::fast, [](int i, int v) { return set_fast(i, v, 10); }},
    {"shield", &player_type::shield, [](int i, int v) { return set_shield(i, v, 5, 0, 0, 0); }},
    {"tim_esp", &player_type::tim_esp, [](int i, int v) { return set_tim_esp(i, v); }},
};

} // namespace

// Start, raise, clamp and end for the plain counters.
TEST_F(Timed, PlainCountersStartRaiseClampAndEnd)
{
    for (const counter_case &c : counters) {
        SCOPED_TRACE(c.name);
        // Each counter starts from 0, so the first call is a start whatever the character had
        // before.
        p->*c.field = 0;
        // The result says whether the player noticed something, not whether the number changed:
        // going from 5 to 10 stores the new value and returns 0.
        EXPECT_EQ(c.set(1, 5), 1);           // starts
        EXPECT_EQ(p->*c.field, 5);
        EXPECT_EQ(c.set(1, 10), 0);          // a longer effect is no news
        EXPECT_EQ(p->*c.field, 10);
        EXPECT_EQ(c.set(1, 500), 0);         // the stack limit holds
        EXPECT_EQ(p->*c.field, 200);
        EXPECT_EQ(c.set(1, -5), 1);          // a negative value ends it
        EXPECT_EQ(p->*c.field, 0);
        EXPECT_EQ(c.set(1, 0), 0);           // ending nothing is no news
    }
}

TEST_F(Timed, LimitBeyondTheFieldIsHeldAtItsMaximum)
{
    // The limit is above what an int16_t can hold. Without a second bound, 50000 would wrap to
    // -15536, so 32767 is expected.
    cfg.spell_stack_limit = 100000;
    EXPECT_EQ(set_blind(1, 50000), 1);
    EXPECT_EQ(p->blind, INT16_MAX);
}

TEST_F(Timed, FoodIsBoundedByItsOwnRange)
{
    // The result follows the hunger grade: 12000 and 20000 each enter a new one, while 19000 stays
    // in that of 20000. Requests outside 0 to 20000 are cut to those ends.
    p->food = 9000;
    EXPECT_EQ(set_food(1, 12000), 1);       // "You are full!"
    EXPECT_EQ(set_food(1, 25000), 1);
    EXPECT_EQ(p->food, 20000);
    EXPECT_EQ(set_food(1, 19000), 0);       // still gorged
    EXPECT_EQ(set_food(1, -3), 1);
    EXPECT_EQ(p->food, 0);
    // For a ghost the requested 100 is ignored: his food is put at 9999 and he is told nothing.
    p->ghost = 1;
    EXPECT_EQ(set_food(1, 100), 0);
    EXPECT_EQ(p->food, 9999);
}

TEST_F(Timed, StunAndCutGrades)
{
    // The start value is written directly, so the first call is a change from 40 to 60 and crosses
    // into a heavier grade. From 60 to 70 the grade stays, and going back to 40 crosses it again.
    p->stun = 40;
    EXPECT_EQ(set_stun(1, 60), 1);          // heavier
    EXPECT_EQ(set_stun(1, 70), 0);          // same grade
    EXPECT_EQ(set_stun(1, 40), 1);          // lighter, silently noticed
    EXPECT_EQ(p->stun, 40);
    EXPECT_EQ(set_cut(1, 5), 1);
    EXPECT_EQ(set_cut(1, 8), 0);
    EXPECT_EQ(set_cut(1, 30), 1);
    // The cut is cleared first, so 5 would count as a new wound for a living character; the 0
    // returned is due to the ghost.
    p->cut = 0;
    p->ghost = 1;
    EXPECT_EQ(set_cut(1, 5), 0);            // a ghost does not bleed
    EXPECT_EQ(p->cut, 0);
}

// The counter, the kind and the strength are stored even with no weapon to carry the brand; the
// returned 0 says that no message was given.
TEST_F(Timed, BrandWithoutWeaponStoresButTellsNothing)
{
    EXPECT_EQ(set_brand(1, 20, BRAND_FIRE, 7), 0);
    EXPECT_EQ(p->brand, 20);
    EXPECT_EQ(p->brand_t, BRAND_FIRE);
    EXPECT_EQ(p->brand_d, 7);
}

TEST_F(Timed, ArgumentsGoWithTheCounter)
{
    // The power is kept although nothing was started, whereas set_invis() below with a zero
    // counter does not keep its 9.
    EXPECT_EQ(set_zeal(1, 3, 0), 0);
    EXPECT_EQ(p->zeal_power, 3);
    EXPECT_EQ(set_tim_thunder(1, 10, 4, 6), 1);
    EXPECT_EQ(p->tim_thunder_arg1, 4);
    // The arguments passed are again 4 and 6, yet the stored one becomes 0, since a counter of 0
    // ends the effect.
    EXPECT_EQ(set_tim_thunder(1, 0, 4, 6), 1);
    EXPECT_EQ(p->tim_thunder_arg1, 0);      // cleared with the end
    EXPECT_EQ(set_invis(1, 0, 9), 0);
    EXPECT_EQ(p->tim_invis_power, 0);
    EXPECT_EQ(set_mimic(1, 5, 40), 1);
    // The requested form 40 is not stored as given; the setter turns it into 12.
    EXPECT_EQ(p->tim_mimic_what, 12);
}

// A shorter time does not cut down a longer one: 3 leaves 10 alone but is taken over a 0. The
// result is 0 even when it starts.
TEST_F(Timed, ShortInvulnerabilityOnlyRaises)
{
    p->invuln = 10;
    EXPECT_EQ(set_invuln_short(1, 3), 0);
    EXPECT_EQ(p->invuln, 10);
    p->invuln = 0;
    EXPECT_EQ(set_invuln_short(1, 3), 0);
    EXPECT_EQ(p->invuln, 3);
    // A dungeon master's lasting invulnerability survives a recall.
    p->invuln = -1;
    EXPECT_EQ(set_invuln_short(1, 3), 0);
    EXPECT_EQ(p->invuln, -1);
}

TEST_F(Timed, WraithFormCannotEndInsideAWall)
{
    level_cave cave = find_level_cave(&town);
    p->tim_wraith = 5;
    set_grid_feature(cave, 10, 10, TEST_WALL);
    // The end is refused while he stands in rock: the counter is held at 1, so the effect is still
    // running and can end on a later try.
    EXPECT_EQ(set_tim_wraith(1, 0), 0);
    EXPECT_EQ(p->tim_wraith, 1);
    set_grid_feature(cave, 10, 10, TEST_FLOOR);
    // The mark is set by hand to show that the end of the form clears it together with the
    // counter.
    p->wraith_in_wall = 1;
    EXPECT_EQ(set_tim_wraith(1, 0), 1);
    EXPECT_EQ(p->tim_wraith, 0);
    EXPECT_EQ(p->wraith_in_wall, 0);
}

TEST_F(Timed, SkillsShortenEffects)
{
    // This skill value halves the requested time: 20 becomes 10 for blindness and poison, and 80
    // becomes 40 for stunning.
    p->s_info[SKILL_HCURING].value = 40000;
    EXPECT_EQ(set_blind(1, 20), 1);
    EXPECT_EQ(p->blind, 10);
    EXPECT_EQ(set_poisoned(1, 20), 1);
    EXPECT_EQ(p->poisoned, 10);
    EXPECT_EQ(set_stun(1, 80), 1);
    EXPECT_EQ(p->stun, 40);
}
