// The shared arithmetic of fighting: the missile to-hit test, the critical
// bands of missiles and blows, handiness, and the slay and brand multipliers
// with their texts.
#include "melee_fixture.h"

#include "player/combat.h"
#include "object/object_flag_bits.h"
#include "player/timed.h"

#include <cstring>
#include <set>

namespace {

class HitRolls : public MeleeWorld {};

TEST(HitRollsPlain, MissileHitAtChanceZeroAndHundred)
{
    rand_seed_table(7);
    int hits0 = 0, hits100 = 0, hits_unseen = 0;
    const int n = 20000;
    for (int i = 0; i < n; i++) {
        hits0 += test_missile_hit(0, 0, true);
        hits100 += test_missile_hit(100, 0, true);
        hits_unseen += test_missile_hit(100, 100, false);   // 50 against 75: only the sure hits
    }
    // Chance 0 hits only by the 5 % sure hit; chance 100 against armour 0
    // misses only by the 5 % sure miss.
    EXPECT_NEAR(hits0, n / 20, n / 100);
    EXPECT_NEAR(hits100, n - n / 20, n / 100);
    EXPECT_NEAR(hits_unseen, n / 20, n / 100);
}

TEST(HitRollsPlain, Handiness)
{
    struct row {
        int weight, handiness;
    } rows[] = {{150, 10}, {12, 98}, {100, 10}, {101, 10}, {0, 110}, {-50, 160}};
    for (const row &r : rows)
        EXPECT_EQ(melee_handiness(r.weight), r.handiness) << r.weight;
}

// Every roll lands in one band, whose message and damage go together.
TEST_F(HitRolls, CriticalBandsUnderASeededRoll)
{
    player_type *p = fighter("Ann", 30);
    p->to_h = 20;
    p->xtra_crit = 30;
    set_skill(p, SKILL_CRITS, 40000);
    set_skill(p, SKILL_MASTERY, 40000);
    forget_all();
    rand_seed_table(99);
    const int dam = 30;
    struct band {
        const char *message;
        int damage;
    };
    const band melee[] = {{"It was a good hit!", 45},   {"It was a great hit!", 60},
                          {"It was a superb hit!", 75}, {"It was a *GREAT* hit!", 90},
                          {"It was a *SUPERB* hit!", 105}};
    std::set<int> seen;
    int plain = 0;
    for (int i = 0; i < 3000; i++) {
        int got = melee_critical(1, 60, 10, dam, true);
        std::string said = told(1);
        if (got == dam) {
            plain++;
            EXPECT_EQ(said.find("It was a"), std::string::npos) << said;
            continue;
        }
        bool matched = false;
        for (const band &b : melee)
            if (got == b.damage) {
                EXPECT_NE(said.find(b.message), std::string::npos) << got << " " << said;
                matched = true;
                seen.insert(got);
            }
        EXPECT_TRUE(matched) << "no band gives " << got;
    }
    EXPECT_GT(plain, 0);
    EXPECT_GE(seen.size(), 4u) << "the rolls reach most bands";

    // Without a player (a trap): weight 0 never criticals; a huge weight
    // always does, in the top band, held to 16 bits.
    for (int i = 0; i < 200; i++) {
        EXPECT_EQ(missile_critical(0, 0, 0, dam), dam);
        EXPECT_EQ(missile_critical(0, 5000, 0, dam), 8 * dam / 3 + 15);
        EXPECT_EQ(missile_critical(0, 5000, 0, 30000), 32767);
        EXPECT_EQ(melee_critical(0, 2000, 1000, dam, false), 8 * dam / 3 + 25);
    }
    // A heavy missile criticals often, and always in the top band.
    for (int i = 0; i < 200; i++) {
        int got = missile_critical(0, 2800, 0, dam);
        EXPECT_TRUE(got == dam || got == 8 * dam / 3 + 15) << got;
    }
}

// A critical bonus that would make the divisor 0 or negative is held at 1.
TEST_F(HitRolls, CriticalBonusNeverDividesByZero)
{
    player_type *p = fighter("Ann", 30);
    for (int bonus : {-20, -25, -1000}) {
        p->xtra_crit = (int16_t)bonus;
        for (int i = 0; i < 300; i++) {
            int a = missile_critical(1, 3000, 100, 20);
            int b = melee_critical(1, 3000, 1000, 20, true);
            EXPECT_GE(a, 20);
            EXPECT_GE(b, 20);
        }
    }
}

TEST_F(HitRolls, SlayAndBrandMultipliers)
{
    player_type *p = fighter("Ann", 30);
    move_to(1, floor_at(5));
    monster_race_type &r = race(10, "wight", 5);
    int m = monster_by(1, 10, 100);
    char text[80];
    struct row {
        const char *what;
        uint8_t tval;      // 0: bare hands
        uint32_t f1;
        uint32_t r3, r9;
        bool thrown;
        int ring_f1;       // a worn ring's first flag word
        int expect;        // for damage 10
    } rows[] = {
        {"evil and undead slays", TV_SWORD, TR1_SLAY_EVIL | TR1_SLAY_UNDEAD, RF3_EVIL | RF3_UNDEAD, 0, false, 0, 30},
        {"the kill of undead", TV_SWORD, TR1_SLAY_EVIL | TR1_SLAY_UNDEAD | TR1_KILL_UNDEAD, RF3_EVIL | RF3_UNDEAD, 0, false, 0, 50},
        {"a fire arrow, susceptible", TV_ARROW, TR1_BRAND_FIRE, RF3_SUSCEP_FIRE, 0, false, 0, 30},
        {"the same arrow thrown", TV_ARROW, TR1_BRAND_FIRE, RF3_SUSCEP_FIRE, 0, true, 0, 22},
        {"bare hands with a fire ring", 0, 0, RF3_SUSCEP_FIRE, 0, false, TR1_BRAND_FIRE, 26},
        {"an immune race", TV_SWORD, TR1_BRAND_FIRE, RF3_IM_FIRE | RF3_SUSCEP_FIRE, 0, false, 0, 10},
        {"a resisting race", TV_SWORD, TR1_BRAND_ACID, 0, RF9_RES_ACID, false, 0, 20},
        {"no slay that fits", TV_SWORD, TR1_SLAY_ORC, RF3_TROLL, 0, false, 0, 10},
        {"a missile with a slay", TV_BOLT, TR1_SLAY_ANIMAL, RF3_ANIMAL, 0, false, 0, 14},
    };
    for (const row &c : rows) {
        r.flags3 = c.r3;
        r.flags9 = c.r9;
        p->inventory[INVEN_LEFT] = c.ring_f1 ? item(TV_RING, 1, 0, 0, 1, c.ring_f1) : object_type{};
        object_type o = c.tval ? item(c.tval, 1, 1, 4, 10, c.f1) : object_type{};
        EXPECT_EQ(slay_multiplier_monster(1, c.tval ? &o : nullptr, 10, m, text, sizeof text, c.thrown),
                  c.expect)
            << c.what;
    }
    p->inventory[INVEN_LEFT] = object_type{};

    // Results stay in 16 bits; a timed brand of a kind outside 0..4 adds nothing.
    r.flags3 = RF3_UNDEAD;
    r.flags9 = 0;
    object_type killer = item(TV_SWORD, 1, 1, 4, 10, TR1_KILL_UNDEAD);
    EXPECT_EQ(slay_multiplier_monster(1, &killer, 30000, m, text, sizeof text, false), 32767);
    p->inventory[INVEN_WIELD] = item(TV_SWORD, 1, 1, 4, 10);
    for (int kind : {(int)BRAND_SHARP, 200, -3}) {
        p->brand = 10;
        p->brand_t = (int16_t)kind;
        EXPECT_EQ(slay_multiplier_monster(1, &p->inventory[INVEN_WIELD], 10, m, text, sizeof text, false), 10);
        EXPECT_STREQ(text, "");
    }
    // Without a player the damage comes back unchanged.
    EXPECT_EQ(slay_multiplier_monster(0, &killer, 10, m, text, sizeof text, false), 10);
}

TEST_F(HitRolls, BrandsAgainstPlayers)
{
    fighter("Ann", 30);
    player_type *q = fighter("Bob", 30);
    char text[80];
    object_type o = item(TV_SWORD, 1, 1, 4, 10, TR1_BRAND_POIS);
    struct row {
        int8_t immune, resist;
        int expect;
    } rows[] = {{1, 0, 10}, {1, 1, 10}, {0, 1, 20}, {0, 0, 30}};
    for (const row &c : rows) {
        q->immune_poison = c.immune;
        q->resist_pois = c.resist;
        EXPECT_EQ(slay_multiplier_player(1, &o, 10, q, text, sizeof text, false), c.expect);
        EXPECT_STREQ(text, "Bob is contacted with poison!");
    }
    // Slays never count against players.
    object_type slay = item(TV_SWORD, 1, 1, 4, 10, TR1_SLAY_EVIL | TR1_KILL_UNDEAD);
    EXPECT_EQ(slay_multiplier_player(1, &slay, 10, q, text, sizeof text, false), 10);
    EXPECT_STREQ(text, "");
}

TEST_F(HitRolls, BrandTexts)
{
    fighter("Ann", 30);
    move_to(1, floor_at(5));
    race(10, "orc", 5);
    int m = monster_by(1, 10, 100);
    char text[80];
    struct row {
        uint32_t f1;
        std::set<std::string> texts;   // fire and cold together: either may go
    } rows[] = {
        {0, {""}},
        {TR1_BRAND_ACID, {"the orc is covered in acid!"}},
        {TR1_BRAND_ELEC, {"the orc is struck by electricity!"}},
        {TR1_BRAND_FIRE, {"the orc is enveloped in flames!"}},
        {TR1_BRAND_COLD, {"the orc is covered with frost!"}},
        {TR1_BRAND_POIS, {"the orc is contacted with poison!"}},
        {TR1_BRAND_ACID | TR1_BRAND_POIS, {"the orc is covered in acid and contacted with poison!"}},
        {TR1_BRAND_ACID | TR1_BRAND_COLD, {"the orc is covered in acid and frost!"}},
        {TR1_BRAND_COLD | TR1_BRAND_ELEC, {"the orc is covered with frost and struck by electricity!"}},
        {TR1_BRAND_ACID | TR1_BRAND_ELEC | TR1_BRAND_POIS, {"the orc is hit by acid, electricity and poison!"}},
        {TR1_BRAND_FIRE | TR1_BRAND_COLD, {"the orc is enveloped in flames!", "the orc is covered with frost!"}},
        {TR1_BRAND_ACID | TR1_BRAND_COLD | TR1_BRAND_FIRE | TR1_BRAND_POIS,
         {"the orc is hit by acid, frost and poison!", "the orc is hit by acid, flames and poison!"}},
        {TR1_BRAND_ACID | TR1_BRAND_COLD | TR1_BRAND_ELEC | TR1_BRAND_FIRE | TR1_BRAND_POIS,
         {"the orc is hit by the elements!"}},
    };
    for (const row &c : rows) {
        object_type o = item(TV_SWORD, 1, 1, 4, 10, c.f1);
        for (int i = 0; i < 20; i++) {
            slay_multiplier_monster(1, &o, 10, m, text, sizeof text, false);
            EXPECT_TRUE(c.texts.count(text)) << text;
        }
    }
}

// The longest description fits the description buffer (79 characters); the
// text after it is cut at the caller's buffer and never runs past it.
TEST_F(HitRolls, LongNameIsCutInsideTheBuffer)
{
    fighter("Ann", 30);
    move_to(1, floor_at(5));
    std::string name(75, 'x');
    race(10, name.c_str(), 5);
    int m = monster_by(1, 10, 100);
    char buf[96];
    std::memset(buf, 'Z', sizeof buf);
    object_type o = item(TV_SWORD, 1, 1, 4, 10, TR1_BRAND_ACID);
    slay_multiplier_monster(1, &o, 10, m, buf, 80, false);
    EXPECT_EQ(std::strlen(buf), 79u);
    EXPECT_EQ(std::string(buf, 79), "the " + name);
    for (size_t i = 80; i < sizeof buf; i++)
        EXPECT_EQ(buf[i], 'Z') << i;
    // A tiny buffer holds only its end.
    char one[1] = {'Z'};
    slay_multiplier_monster(1, &o, 10, m, one, sizeof one, false);
    EXPECT_EQ(one[0], '\0');
}

} // namespace
