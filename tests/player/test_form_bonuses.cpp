// Monster-form bonuses: strength from the blows, speed, immunities drawn
// from the form's own seed, armour, damage and the innate powers.
#include "player/form_bonuses.h"

#include "core/rand.h"
#include "data/monster_flags.h"
#include "monster/monster_race.h"
#include "player/race_class.h"
#include "player_fixture.h"
#include "support/restored.h"

#include <vector>

namespace {

constexpr int FORM = 300;

// The bit of a race flag by its name in the monster files.
uint32_t flag(int word, const char *name)
{
    int bit = flag_bit_of(monster_flag_names[word - 1], name);
    EXPECT_GE(bit, 0) << name;
    // A name that is not found fails the test but lets it run on, so the shift by a negative
    // count, which is undefined, has to be avoided.
    return bit < 0 ? 0 : 1u << bit;
}

// Gives one character a monster's body and checks what the form does to his derived values. Tests
// set the race's blows, speed, flags or body parts, then call form_step, or the armour and damage
// steps directly. form_step first resets the stat, fire, cold and speed values, so repeated passes
// do not add up there. The race tables are vectors of the fixture, and TearDown unhooks r_info and
// r_name from them.
class FormBonuses : public PlayerWorld {
protected:
    std::vector<monster_race_type> races;
    std::vector<char> names;
    player_type *p = nullptr;
    restored<monster_race_type *> kept_races{r_info};
    restored<char *> kept_race_names{r_name};

    void SetUp() override
    {
        PlayerWorld::SetUp();
        races.assign(MAX_R_IDX, monster_race_type{});
        // Race names are offsets into one text. Offset 0 is the empty string and means no race, so
        // the bear's name starts at 1.
        std::string text = std::string(1, '\0') + "cave bear" + '\0';
        names.assign(text.begin(), text.end());
        r_name = names.data();
        r_info = races.data();
        races[FORM].name = 1;
        races[FORM].speed = 110;
        races[FORM].weight = 1200;
        p = add_standing("Shifter", 10, 10);
        p->body_monster = FORM;
        p->lev = 20;
        p->form_seed = 0x12345678;
    }
    void TearDown() override
    {
        r_info = nullptr;
        r_name = nullptr;
        PlayerWorld::TearDown();
    }
    monster_race_type &form() { return races[FORM]; }
    void set_blows(std::initializer_list<std::pair<int, int>> dice)
    {
        // Old blows are emptied first so that a shorter list leaves none behind. The list must not
        // be longer than the race's blow array.
        for (monster_blow_type &b : form().blow)
            b = monster_blow_type{};
        int i = 0;
        for (auto [n, s] : dice) {
            form().blow[i].method = 1;
            form().blow[i].d_dice = (uint8_t)n;
            form().blow[i].d_side = (uint8_t)s;
            i++;
        }
    }
    // The form step alone, on a record whose derived values are zero.
    void form_step()
    {
        for (int16_t &s : p->stat_add)
            s = 0;
        p->resist_fire = p->resist_cold = p->immune_fire = p->immune_cold = 0;
        p->pspeed = 110;
        apply_form_bonuses(1);
    }
};

TEST_F(FormBonuses, StrengthFromTheBlows)
{
    // B is half of dice times sides, summed: (12 + 8) / 2 = 10 and 4 x 500 / 2 = 1000. A form
    // without blows counts as 1.
    struct blows_case {
        const char *name;
        std::initializer_list<std::pair<int, int>> dice;
        int strength;
    } cases[] = {
        {"2d6 and 1d8: B 10", {{2, 6}, {1, 8}}, -1},
        {"four 20d25: B 1000", {{20, 25}, {20, 25}, {20, 25}, {20, 25}}, 6},
        {"no blows: B 1", {}, -1},
    };
    for (const blows_case &c : cases) {
        SCOPED_TRACE(c.name);
        set_blows(c.dice);
        form_step();
        EXPECT_EQ(p->stat_add[A_STR], c.strength);
    }
    // A bear that is an animal is one stronger; a troll one more.
    form().flags3 = flag(3, "ANIMAL") | flag(3, "TROLL");
    set_blows({{2, 6}, {1, 8}});
    // The same blows gave -1 above, and the two flags add 1 each.
    form_step();
    EXPECT_EQ(p->stat_add[A_STR], 1);
}

TEST_F(FormBonuses, SpeedOfTheForm)
{
    // Only part of the gap to 110 carries over: ten above gives 3, or 2 for RACE_ENT, and ten
    // below takes 2.
    struct speed_case {
        int speed, prace, pspeed;
    } cases[] = {
        {120, RACE_HUMAN, 113}, {120, RACE_ENT, 112}, {100, RACE_HUMAN, 108}, {110, RACE_HUMAN, 110},
    };
    for (const speed_case &c : cases) {
        SCOPED_TRACE(c.speed * 100 + c.prace);
        form().speed = (uint8_t)c.speed;
        p->prace = (uint8_t)c.prace;
        form_step();
        EXPECT_EQ(p->pspeed, c.pspeed);
    }
}

TEST_F(FormBonuses, TwoImmunitiesGiveOneDrawnFromTheFormsSeed)
{
    form().flags3 = flag(3, "IM_FIRE") | flag(3, "IM_COLD");
    // The main generator is put in a known state and copied, so a draw taken from it by the form
    // step would show afterwards.
    rand_seed_table(77);
    Rand_quick = 0;
    Rand_value = 4242;
    std::vector<uint32_t> table(Rand_table, Rand_table + RAND_DEG);
    uint16_t index = Rand_index;
    form_step();
    EXPECT_EQ(p->resist_fire + p->resist_cold, 2);
    EXPECT_EQ(p->immune_fire + p->immune_cold, 1);
    bool fire = p->immune_fire;
    // The quick state is given back and the main sequence goes on as if no
    // pass had drawn anything.
    EXPECT_EQ(Rand_quick, 0);
    EXPECT_EQ(Rand_value, 4242u);
    EXPECT_EQ(std::vector<uint32_t>(Rand_table, Rand_table + RAND_DEG), table);
    EXPECT_EQ(Rand_index, index);

    for (int pass = 0; pass < 5; pass++) {
        form_step();
        EXPECT_EQ((bool)p->immune_fire, fire);
        EXPECT_EQ(p->immune_fire + p->immune_cold, 1);
    }
    // Other seeds give the other one too.
    bool both = false;
    for (uint32_t seed = 1; seed < 64 && !both; seed++) {
        // The factor puts the seed in both halves of the word: 1 gives 0x00010001. The loop ends
        // at the first seed that draws the other immunity.
        p->form_seed = seed * 0x10001u;
        form_step();
        both = (bool)p->immune_fire != fire;
    }
    EXPECT_TRUE(both);
}

TEST_F(FormBonuses, AbilitiesAndInnatePowersAfterAChange)
{
    form().flags7 = flag(7, "CAN_SWIM");
    form().flags9 = flag(9, "RES_FIRE");
    // With every bit set, what is missing from innate_spells below is exactly what a form does not
    // pass on. In the third word only the eight bits of 0x737 come through.
    form().flags4 = 0xFFFFFFFFu;
    form().flags5 = 0xFFFFFFFFu;
    form().flags6 = 0xFFFFFFFFu;
    p->body_changed = 1;
    p->tim_wraith = 40;
    form_step();
    EXPECT_EQ(p->can_swim, 1);
    EXPECT_EQ(p->resist_fire, 1);
    EXPECT_EQ(p->body_changed, 0);
    EXPECT_EQ(p->tim_wraith, 1);   // no passing walls in this form: it ends next turn
    EXPECT_EQ((uint32_t)p->innate_spells[0], ~((1u << 1) | (1u << 2) | (1u << 3) | (1u << 6) |
                                               (1u << 7) | (1u << 30) | (1u << 31)));
    EXPECT_EQ((uint32_t)p->innate_spells[1], ~((1u << 9) | (1u << 28)));
    EXPECT_EQ((uint32_t)p->innate_spells[2], 0x737u);
    // A caster's form: freq_innate above 30 and at 100.
    form().freq_innate = 100;
    form_step();
    EXPECT_EQ(p->stat_add[A_INT], 5);
}

TEST_F(FormBonuses, ArmourAndDamageBlend)
{
    // Heads, a torso, arms and legs: cover 7, N = ac x 14 / 14.
    form().body_parts[1] = form().body_parts[2] = form().body_parts[4] = form().body_parts[5] = 1;
    // N is ac x 14 / (cover + 7). Above 30 to_a is the mean of both, (10 + 70) / 2 = 40; below,
    // the form weighs a quarter, (3 x 10 + 7) / 4 = 9. The druid's 89 gives (10 + 89) / 2 = 49.
    // The character's own ac of 20 shrinks to 10 or 15.
    struct armour_case {
        int race_ac, pclass, ac, to_a;
        int want_ac, want_to_a;
    } armour[] = {
        {70, 0, 20, 10, 10, 40},   // N 70 above 30: halves
        {7, 0, 20, 10, 15, 9},     // N 7 below 30: three quarters
        {70, CLASS_DRUID, 20, 10, 10, 49},   // cover 4: N = 980 / 11 = 89
    };
    for (const armour_case &c : armour) {
        SCOPED_TRACE(c.race_ac * 100 + c.pclass);
        form().ac = (int16_t)c.race_ac;
        p->pclass = (uint8_t)c.pclass;
        p->ac = p->dis_ac = (int16_t)c.ac;
        p->to_a = p->dis_to_a = (int16_t)c.to_a;
        apply_form_armour(p);
        EXPECT_EQ(p->ac, c.want_ac);
        EXPECT_EQ(p->to_a, c.want_to_a);
        EXPECT_EQ(p->dis_ac, c.want_ac);
        EXPECT_EQ(p->dis_to_a, c.want_to_a);
    }

    // 2d6 and 1d8 average 7 + 4: q = 2, H = 4000 / 770 + 1 = 6.
    set_blows({{2, 6}, {1, 8}});
    // to_d ends midway between itself and H: (10 + 6) / 2 = 8, and further down (2 + 6) / 2 = 4,
    // so a form can also raise a small bonus.
    p->to_d = p->dis_to_d = 10;
    p->to_d_melee = 7;
    apply_form_damage(p);
    EXPECT_EQ(p->to_d, 8);
    EXPECT_EQ(p->dis_to_d, 8);
    EXPECT_EQ(p->to_d_melee, 5);
    p->to_d = p->dis_to_d = 2;
    p->to_d_melee = 0;
    apply_form_damage(p);
    EXPECT_EQ(p->to_d, 4);
    EXPECT_EQ(p->dis_to_d, 4);
}

TEST_F(FormBonuses, NoFormOutsideTheRacesOrWithoutAName)
{
    EXPECT_NE(form_race(p), nullptr);
    for (int16_t b : {(int16_t)0, (int16_t)-1, (int16_t)MAX_R_IDX, (int16_t)(FORM + 1)}) {
        SCOPED_TRACE(b);
        p->body_monster = b;
        EXPECT_EQ(form_race(p), nullptr);
        // A speed of 77 that survives shows that the step returned without touching it. The armour
        // and damage steps must also cope with having no form.
        p->pspeed = 77;
        apply_form_bonuses(1);
        EXPECT_EQ(p->pspeed, 77);
        apply_form_armour(p);
        apply_form_damage(p);
    }
}

} // namespace
