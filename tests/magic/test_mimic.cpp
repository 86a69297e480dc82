// Mimic forms, the innate powers of a form and the ghost powers: who may
// take which shape, what a power costs and risks, and what a ghost pays.
#include "project_hit_fixture.h"

#include "core/player_turn.h"
#include "core/protocol.h"
#include "core/rand.h"
#include "core/speed_tables.h"
#include "magic/mimic.h"
#include "monster/monster_race.h"
#include "player/race_class.h"
#include "player/skills.h"

namespace {

// Calls go through use_mimic_ability with one number: an innate power i is MIMIC_POWER_BASE + i, a
// shape r is MIMIC_FORM_BASE + r, and MIMIC_NEXT_FORM steps on. A power that needs a direction is
// only noted in current_spell and current_innate, and do_mimic_power_aux finishes it. Ghost powers
// split in the same way between use_ghost_power and use_ghost_power_dir. The tests read energy,
// mana and experience to see which half paid.
class mimic : public ProjectHitTest {
protected:
    player_type *m = nullptr;   // the mimic, index 1
    int action = 0;
    void SetUp() override
    {
        ProjectHitTest::SetUp();
        m = character("Mim", 30, 30);
        m->s_info[SKILL_MIMIC].value = 20 * SKILL_STEP;   // 40 on a scale of 100
        // Enough for several turns, so that each paid action shows as a drop of exactly action.
        m->energy = 5000;
        m->csp = m->msp = 100;
        m->current_spell = m->current_innate = -1;
        // The cost of an action depends on the level, so it is read after Mim has been placed on
        // it.
        action = level_action_cost(&m->wpos);
        // Race 0 is the own body, race 0 by name too.
        race(0, "Player", 0);
    }
    static std::vector<std::string> told(const packet_capture &cap) { return messages_of(cap.bytes()); }
    static bool asked_direction(const packet_capture &cap)
    {
        // The cast matters where char is signed: a packet code above 127 would otherwise compare
        // as a negative number.
        for (const std::string &p : packets_of(cap.bytes()))
            if ((uint8_t)p[0] == PKT_DIRECTION_REQUEST)
                return true;
        return false;
    }
    // The powers lie in words of 32 bits: power 50 is bit 18 of word 1, power 64 is bit 0 of word
    // 2. The shift is done unsigned, as bit 31 would not fit a signed 1.
    void give_power(int i) { m->innate_spells[i / 32] |= (int32_t)(1u << (i % 32)); }
    // The first seed whose n-th draw of rand_int(100) passes the test.
    template <class F>
    static uint32_t seed_where(int n, F wanted)
    {
        // The guard sits inside the loop, so each seed starts its own sequence. n counts from 0,
        // so n = 1 skips the first draw and tests the second. The seed found only helps if the
        // tested call starts from it with no other draw in between.
        for (uint32_t seed = 0; seed < 10000; seed++) {
            rand_quick_guard g(seed);
            int r = 0;
            for (int i = 0; i <= n; i++)
                r = rand_int(100);
            if (wanted(r))
                return seed;
        }
        // Marks the test as failed but lets it run on with seed 0, so the checks that follow may
        // fail as well.
        ADD_FAILURE() << "no seed";
        return 0;
    }
};

TEST_F(mimic, who_may_take_which_shape)
{
    struct row {
        const char *what;
        int pclass, prace, lev, skill_level;   // skill_level of SKILL_MIMIC, 0 to 50
        int r, kills;
        const char *refusal;                   // null: he takes the shape
    };
    // The druid and the vampire take their own shapes with no kills at all, and only their level
    // counts. For the others a race of level 10 wants ten kills, and a race of level 0 still wants
    // at least one. Most refusal rows meet the other demands, so that the named one decides: the
    // unique has 50 kills, and the race above the skill has its ten.
    const row rows[] = {
        {"druid of 20 and an aranea", CLASS_DRUID, 0, 20, 10, 963, 0, nullptr},
        {"druid of 20 and a hydra", CLASS_DRUID, 0, 20, 10, 440, 0, "You cannot use that form!"},
        {"druid of 30 and a hydra", CLASS_DRUID, 0, 30, 10, 440, 0, nullptr},
        {"vampire of 20", 0, RACE_VAMPIRE, 20, 10, R_IDX_VAMPIRE_BAT, 0, nullptr},
        {"vampire of 19", 0, RACE_VAMPIRE, 19, 10, R_IDX_VAMPIRE_BAT, 0, "You cannot use that form!"},
        {"vampire and another race", 0, RACE_VAMPIRE, 40, 10, 10, 50, "You cannot use that form!"},
        {"the race after the table", 0, 0, 30, 20, MAX_R_IDX, 0, "That form does not exist in the realm!"},
        {"a slot without a race", 0, 0, 30, 20, 12, 0, "That form does not exist in the realm!"},
        {"a unique", 0, 0, 30, 20, 11, 50, "That form is unique!"},
        {"nine kills of a level-10 race", 0, 0, 30, 20, 10, 9, "You have not yet learned that form!"},
        {"ten kills of a level-10 race", 0, 0, 30, 20, 10, 10, nullptr},
        {"a race above the skill", 0, 0, 30, 2, 10, 10, "You are not powerful enough to change into that form!"},
        {"a level-0 race never killed", 0, 0, 30, 20, 13, 0, "You have no experience with that form at all!"},
        {"a race of a one-letter name", 0, 0, 30, 20, 14, 5, "You cannot use that form!"},
        {"a shaman and a kobold", CLASS_SHAMAN, 0, 30, 20, 10, 10, "You cannot use that form!"},
        {"a shaman and an animal", CLASS_SHAMAN, 0, 30, 20, 15, 10, nullptr},
        {"a shaman and a refused elemental", CLASS_SHAMAN, 0, 30, 20, 514, 10, "You cannot use that form!"},
        {"a shaman and an elemental", CLASS_SHAMAN, 0, 30, 20, 16, 10, nullptr},
    };
    for (const row &r : rows) {
        // A shape taken or a turn paid in one row must not reach the next. The races are set up
        // after the restart for the same reason.
        again();
        race(963, "aranea", 20);
        race(440, "hydra", 30);
        race(R_IDX_VAMPIRE_BAT, "vampire bat", 20);
        race(10, "kobold", 10);
        race(11, "king", 10).flags1 |= RF1_UNIQUE;
        race(13, "mouse", 0);
        race(14, "x", 0);
        // A shaman gets the wolf through its animal flag and the breeze through its letter E. The
        // heartfire has that letter too and is refused all the same.
        race(15, "wolf", 10).flags3 |= RF3_ANIMAL;
        race(514, "heartfire", 10, 'E');
        race(16, "breeze", 10, 'E');
        m->pclass = (uint8_t)r.pclass;
        m->prace = (uint8_t)r.prace;
        m->lev = (int16_t)r.lev;
        m->s_info[SKILL_MIMIC].value = r.skill_level * SKILL_STEP;
        // MAX_R_IDX is one past the last race, so there is no kill count to set for that row.
        if (r.r < MAX_R_IDX)
            m->r_killed[r.r] = (int16_t)r.kills;
        packet_capture cap;
        use_mimic_ability(1, MIMIC_FORM_BASE + r.r, 0);
        if (r.refusal) {
            EXPECT_EQ(told(cap), std::vector<std::string>{r.refusal}) << r.what;
            EXPECT_EQ(m->body_monster, 0) << r.what;
            EXPECT_EQ(m->energy, 5000) << r.what;
        } else {
            EXPECT_EQ(m->body_monster, r.r) << r.what;
            EXPECT_EQ(m->energy, 5000 - action) << r.what;
        }
    }
}

TEST_F(mimic, without_mimicry_every_power_and_shape_is_too_solid)
{
    m->s_info[SKILL_MIMIC].value = 500;   // below one level
    // The list includes numbers that are no power at all, such as -5. They get the same answer, so
    // mimicry is tested before the number is.
    for (int power : {0, 2, 12, -5, MIMIC_FORM_BASE, MIMIC_FORM_BASE + 10}) {
        packet_capture cap;
        use_mimic_ability(1, power, 0);
        EXPECT_EQ(told(cap), std::vector<std::string>{"You are too solid."}) << power;
    }
    EXPECT_EQ(m->energy, 5000);
}

TEST_F(mimic, the_next_shape_walks_up_and_wraps)
{
    {
        packet_capture cap;   // a new mimic knows no form
        use_mimic_ability(1, MIMIC_NEXT_FORM, 0);
        EXPECT_EQ(told(cap), std::vector<std::string>{"You don't know any forms!"});
        EXPECT_EQ(m->energy, 5000);
    }
    race(10, "kobold", 10);
    race(20, "doubter", 10).flags7 |= RF7_DISBELIEVE;
    race(30, "jackal", 10);
    // Ten kills suffice for each of these level-10 races, so race 20 can only be passed over
    // because of its flag.
    m->r_killed[10] = m->r_killed[20] = m->r_killed[30] = 10;
    m->body_monster = 1150;   // after it the walk wraps to 0, his own body
    use_mimic_ability(1, MIMIC_NEXT_FORM, 0);
    EXPECT_EQ(m->body_monster, 0);
    use_mimic_ability(1, MIMIC_NEXT_FORM, 0);
    EXPECT_EQ(m->body_monster, 10);
    use_mimic_ability(1, MIMIC_NEXT_FORM, 0);   // the DISBELIEVE race is passed over
    EXPECT_EQ(m->body_monster, 30);
    // Three steps were paid, the return to his own body included.
    EXPECT_EQ(m->energy, 5000 - 3 * action);
    // A shape out of the table in his record starts the walk at 0.
    m->body_monster = -7;
    use_mimic_ability(1, MIMIC_NEXT_FORM, 0);
    EXPECT_EQ(m->body_monster, 10);
}

TEST_F(mimic, refused_powers_cost_nothing)
{
    struct row {
        int power;
        const char *refusal;
    };
    // The reported number is the power less 2: -3 gives -5, 1 gives -1 and 98 gives 96, which is
    // the first index after three words of 32 bits.
    const row rows[] = {
        {12, "You cannot use that power."},   // BR_FIRE, not his
        {-3, "SERVER ERROR: Tried to use a strange innate power(-5)!"},
        {1, "SERVER ERROR: Tried to use a strange innate power(-1)!"},
        {98, "SERVER ERROR: Tried to use a strange innate power(96)!"},
        {2 + 27, "You do not have enough mana."},   // BR_MANA costs 50
    };
    give_power(27);
    // One point short of the 50 that power 27 costs. Here that is a plain refusal; in the directed
    // half it makes him faint.
    m->csp = 49;
    for (const row &r : rows) {
        packet_capture cap;
        // Only the form's own field would roll for the powers of 34 on.
        use_mimic_ability(1, r.power, 0);
        EXPECT_EQ(told(cap), std::vector<std::string>{r.refusal}) << r.power;
        EXPECT_EQ(m->energy, 5000) << r.power;
        EXPECT_EQ(m->csp, 49) << r.power;
        EXPECT_EQ(m->current_spell, -1) << r.power;
    }
    // Power 12 is still not his, but now the confusion is reported, so that test comes before the
    // one for owning the power.
    m->confused = 5;
    packet_capture cap;
    use_mimic_ability(1, 12, 0);
    EXPECT_EQ(told(cap), std::vector<std::string>{"You are too confused!"});
}

TEST_F(mimic, failure_figures_by_skill_and_stun)
{
    struct row {
        int i, skill0, stun, chance;
    };
    const row rows[] = {
        {8, 0, 0, 20},     // BR_ACID fails 20 in 100
        {8, 3, 0, 11},     // three levels of skill 0 take 9
        {8, 10, 0, 5},     // never below 5
        {8, 0, 10, 35},    // stunned: +15
        {8, 0, 60, 45},    // heavily stunned: +25
        {27, 0, 60, 95},   // BR_MANA, 70 + 25, at most 95
    };
    for (const row &r : rows) {
        // Every row runs twice, with a roll below the chance and with one at or above it.
        for (bool fail : {true, false}) {
            uint32_t seed = seed_where(0, [&](int roll) { return fail ? roll < r.chance : roll >= r.chance; });
            again();
            give_power(r.i);
            m->s_info[0].value = r.skill0 * SKILL_STEP;
            m->stun = (int16_t)r.stun;
            packet_capture cap;
            {
                // Set only around the call, after everything has been prepared, so that the first
                // draw inside it is the failure roll the seed was chosen for.
                rand_quick_guard g(seed);
                use_mimic_ability(1, MIMIC_POWER_BASE + r.i, 0);
            }
            EXPECT_EQ(m->energy, 5000 - action);
            if (fail) {
                EXPECT_EQ(told(cap), std::vector<std::string>{"You failed to use the power!"}) << r.i;
                // A failure pays the full mana at once, since no second half will come to collect
                // it.
                EXPECT_EQ(m->csp, 100 - mimic_power_costs[r.i].mana);
                EXPECT_FALSE(asked_direction(cap));
            } else {
                // A breath waits for its direction; nothing is paid yet.
                EXPECT_TRUE(asked_direction(cap)) << r.i << " " << r.chance;
                EXPECT_EQ(m->current_spell, r.i);
                EXPECT_EQ(m->current_innate, CURRENT_INNATE_PENDING);
                EXPECT_EQ(m->csp, 100);
            }
        }
    }
}

TEST_F(mimic, powers_from_the_fifth_word_on_meet_anti_magic)
{
    // With 75 the field stops a use when its roll is below 75, which is the condition the seed is
    // chosen by.
    m->antimagic = 75;
    m->antimagic_dis = 1;
    give_power(10);
    give_power(50);
    uint32_t disrupts = seed_where(0, [](int roll) { return roll < 75; });
    {
        // BR_FIRE (power 12) is no spell that a field stops.
        packet_capture cap;
        // The same seed that stops the later powers, so a field roll made for the breath would
        // show up as a message.
        rand_quick_guard g(disrupts);
        use_mimic_ability(1, 12, 0);
        for (const std::string &said : told(cap))
            EXPECT_EQ(said.find("anti-magic"), std::string::npos) << said;
    }
    // Changing shape is subject to the field too, even back to his own body, which MIMIC_FORM_BASE
    // alone asks for. A disrupted try still costs the turn.
    for (int power : {MIMIC_POWER_BASE + 50, MIMIC_NEXT_FORM, MIMIC_FORM_BASE}) {
        m->energy = 5000;
        m->current_spell = -1;
        packet_capture cap;
        rand_quick_guard g(disrupts);
        use_mimic_ability(1, power, 0);
        EXPECT_EQ(told(cap), std::vector<std::string>{"Your own anti-magic field disrupts your attempts."})
            << power;
        EXPECT_EQ(m->energy, 5000 - action) << power;
        EXPECT_EQ(m->current_spell, -1);
    }
}

TEST_F(mimic, powers_that_act_at_once)
{
    race(40, "shrieker", 30);
    m->body_monster = 40;
    // Every use passes its failure roll: the first draw for a power of the
    // fourth word, the second after the anti-magic roll for the others.
    uint32_t works = seed_where(0, [](int roll) { return roll >= 95; });
    uint32_t works_late = seed_where(1, [](int roll) { return roll >= 95; });
    // SHRIEK wakes every monster, the first of the list too.
    race(41, "sleeper", 5);
    int first = monster(41, 30, 40);
    // Index 1 is the first monster of the list, so a waking loop that started one too late would
    // leave it asleep.
    ASSERT_EQ(first, 1);
    monster_list[first].sleep = 50;
    give_power(0);
    {
        packet_capture cap;
        rand_quick_guard g(works);
        use_mimic_ability(1, MIMIC_POWER_BASE + 0, 0);
        ASSERT_FALSE(told(cap).empty());
        EXPECT_EQ(told(cap)[0], "You emit a high pitched humming noise.");
    }
    EXPECT_EQ(monster_list[first].sleep, 0);
    EXPECT_EQ(m->csp, 98);
    // The mark is set even for a power that acts at once and never waits for a direction.
    EXPECT_EQ(m->current_innate, CURRENT_INNATE_PENDING);
    // HASTE for 30 / 2 + 10 turns, unless already fast.
    give_power(64);
    {
        rand_quick_guard g(works_late);
        use_mimic_ability(1, MIMIC_POWER_BASE + 64, 0);
    }
    EXPECT_EQ(m->fast, 25);
    // The shriek took 2 of the 100 points and haste 40 more: 98 - 40 = 58.
    EXPECT_EQ(m->csp, 58);
    // A power bit beyond the named ones.
    give_power(80);
    packet_capture cap;
    rand_quick_guard g(works_late);
    use_mimic_ability(1, MIMIC_POWER_BASE + 80, 0);
    EXPECT_EQ(told(cap), std::vector<std::string>{"Bad innate power 80."});
    // An unnamed power costs no mana when it is used this way.
    EXPECT_EQ(m->csp, 58);
}

TEST_F(mimic, the_directed_half_pays_or_faints_and_checks_again)
{
    race(40, "drake", 30);
    m->body_monster = 40;
    give_power(8);
    give_power(60);   // BLIND: no directed form
    struct row {
        const char *what;
        int spell, innate;
        bool has_bit;
        std::vector<std::string> said;
        int csp;
    };
    const std::vector<row> rows = {
        {"a breath paid", 8, CURRENT_INNATE_PENDING, true, {}, 85},
        {"the form lost the power", 8, CURRENT_INNATE_PENDING, false, {"You cannot use that power."}, 100},
        {"no innate power pending", 8, -1, true, {}, 100},
        {"an index out of range", 96, CURRENT_INNATE_PENDING, true, {}, 100},
        {"a power without direction", 60, CURRENT_INNATE_PENDING, true,
         {"SERVER ERROR: do_mimic_power_aux() called for non-directional power 60!"}, 100},
    };
    // The pending pair is written by hand in place of a first half, so that states which
    // use_mimic_ability would not leave can be tried too.
    for (const row &r : rows) {
        m->csp = 100;
        m->current_spell = (int16_t)r.spell;
        m->current_innate = (int16_t)r.innate;
        if (!r.has_bit)
            m->innate_spells[0] &= ~(int32_t)(1u << 8);
        // Takes power 8 away between the two halves. The second half must look again instead of
        // trusting the first; the bit is given back at the end of the round.
        packet_capture cap;
        do_mimic_power_aux(1, 6);
        EXPECT_EQ(told(cap), r.said) << r.what;
        EXPECT_EQ(m->csp, r.csp) << r.what;
        // Paid, refused or ignored, the pending power is gone afterwards, so it cannot be fired
        // twice.
        EXPECT_EQ(m->current_spell, -1) << r.what;
        give_power(8);
    }
    // Too little mana left for the unnamed power 45 (10): he faints for
    // 1 + rand_int(5 x 5 + 1) turns.
    give_power(45);
    for (uint32_t seed = 0; seed < 40; seed++) {
        int paralysis, damaged;
        {
            // Repeats the two draws the call is expected to make, in the same order: first the
            // length of the faint, then the even chance of damage. A further draw before or
            // between them in do_mimic_power_aux would break the match.
            rand_quick_guard g(seed);
            paralysis = rand_int(26) + 1;
            damaged = rand_int(2) == 0;
        }
        // The power costs 10 and he has 5, so he is 5 short; 5 x 5 + 1 = 26 gives a faint of 1 to
        // 26 turns.
        m->csp = 5;
        m->csp_frac = 77;
        m->paralyzed = 0;
        // An earlier round may have lowered it, and the check below compares with 18.
        m->stat_cur[A_CON] = m->stat_max[A_CON] = 18;
        m->current_spell = 45;
        m->current_innate = CURRENT_INNATE_PENDING;
        packet_capture cap;
        {
            rand_quick_guard g(seed);
            do_mimic_power_aux(1, 6);
        }
        std::vector<std::string> said = told(cap);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0], "You faint from the effort!");
        EXPECT_EQ(m->csp, 0);
        EXPECT_EQ(m->csp_frac, 0);
        EXPECT_EQ(m->paralyzed, paralysis) << seed;
        bool health = std::find(said.begin(), said.end(), "You have damaged your health!") != said.end();
        EXPECT_EQ(health, (bool)damaged) << seed;
        EXPECT_EQ(m->stat_cur[A_CON] < 18, (bool)damaged) << seed;
    }
}

TEST_F(mimic, breaths_take_half_the_hit_points_up_to_the_cap_with_the_forms_radius)
{
    struct row {
        int chp;
        bool powerful;
        int centre_loss;
        bool reaches_three;
    };
    // Half of 900 is 450. Half of 1200 would be 600, so the cap of 500 takes over.
    const row rows[] = {
        {900, true, 450, true},     // below the cap; radius 3 for a POWERFUL race
        {1200, true, 500, true},    // fire breath stops at 500
        {900, false, 450, false},   // radius 2 otherwise
    };
    for (const row &w : rows) {
        again();
        monster_race_type &drake = race(40, "drake", 30);
        drake.flags4 |= RF4_BR_FIRE;
        if (w.powerful)
            drake.flags2 |= RF2_POWERFUL;
        race(41, "target", 5);
        m->body_monster = 40;
        m->chp = (int16_t)w.chp;
        m->mhp = 2000;
        give_power(10);
        int centre = monster(41, 30, 35, 10000);
        // Three rows from the middle of the blast: a radius of 3 still touches it and a radius of
        // 2 does not. The 10000 hit points keep both targets alive, so the loss can be read off.
        int aside = monster(41, 33, 35, 10000);
        m->current_spell = 10;
        m->current_innate = CURRENT_INNATE_PENDING;
        do_mimic_power_aux(1, 6);
        EXPECT_EQ(monster_list[centre].hp, 10000 - w.centre_loss) << w.chp;
        EXPECT_EQ(monster_list[aside].hp < 10000, w.reaches_three) << w.chp;
        EXPECT_EQ(m->csp, 85);
    }
}

TEST_F(mimic, changing_shape)
{
    race(40, "wolf", 10);
    m->tim_wraith = 30;
    m->fruit_bat = 2;
    player_type *onlooker = character("Look", 30, 32);
    (void)onlooker;
    {
        packet_capture cap;
        polymorph_into_form(1, 40, false);
        // The capture holds what both players were sent, his own line first and then the
        // onlooker's.
        EXPECT_EQ(told(cap), (std::vector<std::string>{"You polymorph into a wolf!", "Mim polymorphs into a wolf!"}));
    }
    EXPECT_EQ(m->body_monster, 40);
    EXPECT_EQ(m->body_changed, 1);
    // The wraith form is cut from 30 turns to 1 rather than to 0, while the bat form ends
    // outright.
    EXPECT_EQ(m->tim_wraith, 1);
    EXPECT_EQ(m->fruit_bat, 0);
    {
        packet_capture cap;
        polymorph_into_form(1, 0, false);
        EXPECT_EQ(told(cap), (std::vector<std::string>{"You polymorph back to normal form.",
                                                       "Mim polymorphs back to normal form."}));
    }
    // Refusals of a change that is not forced, in their order.
    struct row {
        int skill, shell, field, confused;
        const char *refusal;
    };
    // The first row has all four obstacles, and each later row removes the one just reported. The
    // message therefore shows which test comes first.
    const row rows[] = {
        {2, 1, 1, 1, "You do need a higher mimicry skill to use that shape."},
        {20, 1, 1, 1, "Your anti-magic shell disrupts your attempt."},
        {20, 0, 1, 1, "Your anti-magic field disrupts your attempt."},
        {20, 0, 0, 1, "You are too confused!"},
    };
    for (const row &r : rows) {
        m->s_info[SKILL_MIMIC].value = r.skill * SKILL_STEP;
        m->anti_magic = (int8_t)r.shell;
        m->antimagic = (uint8_t)r.field;
        m->confused = (int16_t)r.confused;
        packet_capture cap;
        polymorph_into_form(1, 40, false);
        EXPECT_EQ(told(cap), std::vector<std::string>{r.refusal});
        EXPECT_EQ(m->body_monster, 0);
        // The same obstacles are still in place; the last argument alone lets the change through.
        polymorph_into_form(1, 40, true);   // forced, it happens
        EXPECT_EQ(m->body_monster, 40);
        // Back to his own body, or the next row's refusal would be checked against the forced
        // shape.
        m->body_monster = 0;
    }
    // A race outside the table changes nothing.
    polymorph_into_form(1, MAX_R_IDX, true);
    polymorph_into_form(1, -1, true);
    EXPECT_EQ(m->body_monster, 0);
}

TEST_F(mimic, ghost_powers_cost_experience)
{
    m->ghost = 1;
    m->lev = 25;
    m->exp = m->max_exp = 100000;
    // Blink acts at once and costs 1 x 1.
    use_ghost_power(1, 0);
    EXPECT_EQ(m->exp, 99999);
    EXPECT_EQ(m->energy, 5000 - action);
    // The nether bolt waits for a direction, then costs 25 x 10 for good.
    {
        packet_capture cap;
        use_ghost_power(1, 4);
        EXPECT_TRUE(asked_direction(cap));
    }
    EXPECT_EQ(m->current_spell, 4);
    // Asking for the direction has cost nothing so far.
    EXPECT_EQ(m->exp, 99999);
    use_ghost_power_dir(1, 6);
    EXPECT_EQ(m->exp, 99749);
    // Both figures fall together: 100000 - 1 - 250 = 99749, so the blink had lowered the maximum
    // as well.
    EXPECT_EQ(m->max_exp, 99749);
    EXPECT_EQ(m->current_spell, -1);
    EXPECT_EQ(m->energy, 5000 - 2 * action);
    // Refused, or no power at all: nothing is paid.
    struct row {
        int n;
        const char *said;
    };
    // The first is a power above his level and is answered with a message; the other three numbers
    // are passed over in silence.
    for (const row &r : {row{5, "You aren't powerful enough to use that ability."}, row{7, nullptr},
                         row{-1, nullptr}, row{63, nullptr}}) {
        packet_capture cap;
        use_ghost_power(1, r.n);
        EXPECT_EQ(told(cap), r.said ? std::vector<std::string>{r.said} : std::vector<std::string>{}) << r.n;
    }
    // A pending power that is not directed, or none.
    for (int pending : {0, 3, -1, 9}) {
        m->current_spell = (int16_t)pending;
        use_ghost_power_dir(1, 6);
        EXPECT_EQ(m->current_spell, -1);
    }
    EXPECT_EQ(m->exp, 99749);
    EXPECT_EQ(m->energy, 5000 - 2 * action);
    // A body is no ghost.
    m->ghost = 0;
    use_ghost_power(1, 0);
    EXPECT_EQ(m->exp, 99749);
    // With less experience left than the strain, the ghost dies of it.
    m->ghost = 1;
    // 200 points against a strain of 250: the experience stops at 0 instead of going negative, and
    // the ghost dies.
    m->exp = m->max_exp = 200;
    m->current_spell = 4;
    use_ghost_power_dir(1, 6);
    EXPECT_EQ(m->exp, 0);
    EXPECT_EQ(m->death, 1);
    EXPECT_STREQ(m->died_from, "the strain of ghostly powers");
}

} // namespace

namespace {

TEST_F(mimic, an_inscription_retaliates_with_the_nth_power_of_the_form)
{
    // The powers he has, in bit order: BO_FIRE (50) is his second.
    give_power(10);
    give_power(50);
    // Power 50 lies beyond the first word, so the anti-magic roll takes the first draw and the
    // failure roll the second.
    uint32_t works = seed_where(1, [](int roll) { return roll >= 95; });
    packet_capture cap;
    rand_quick_guard g(works);
    // The inscription counts the powers he owns and not the bit numbers, so the same letter means
    // another power once he gains or loses one.
    EXPECT_EQ(auto_retaliate_item(1, 0, "Md"), 1);
    EXPECT_EQ(m->current_spell, 50);
    // The retaliation only starts the power: it waits for its direction as if he had chosen it
    // himself.
    EXPECT_EQ(m->current_innate, CURRENT_INNATE_PENDING);
}

} // namespace
