// Melee: blows against monsters and players, what the fighting style and the
// bonuses do, the Ringwraiths' rule, element contact, auras, player fights and
// the Black Breath.
#include "melee_fixture.h"

#include "cmd/melee.h"
#include "core/message.h"
#include "data/config.h"
#include "monster/monster.h"
#include "object/object_flag_bits.h"
#include "player/race_class.h"
#include "world/cave.h"

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Runs melee attacks, monster auras and Black Breath contact against a small built world and
// judges them by what the players were told, the fields left behind and the log. A test usually
// takes a monster index from duel(), adjusts player, monster or race fields directly, then attacks
// in a loop because hits are random. told() must be read after an attack if its text is to be
// judged alone, as attack_until does. PlayerFight puts two players in the place of the player and
// monster pair.
class Melee : public MeleeWorld {
protected:
    // Attacks with all blows until a message holding text comes; what was
    // told in that attack, empty when none came in `tries` attacks.
    std::string attack_until(int m, const std::string &text, int tries = 200)
    {
        // A reference, so the grid attacked is read afresh on each try and a monster that moved is
        // still met.
        const monster_type &mon = monster_list[m];
        for (int i = 0; i < tries; i++) {
            attack_monster(1, mon.my, mon.mx, 1);
            std::string said = told(1);
            if (said.find(text) != std::string::npos)
                return said;
        }
        // An empty result fails a search for wanted text, but it passes a check that some text is
        // absent. Pair such a check with one that must find something.
        return "";
    }
    std::string log_text()
    {
        // If the log does not exist yet, the stream fails quietly and the result is an empty
        // string, so a search in it simply finds nothing.
        std::ifstream in(dir.file("quorvex.log"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// A taciturn fighter's attack sends no message, and messages flow again
// afterwards, whichever way the attack ended.
TEST_F(Melee, TaciturnAttackIsSilentOnEveryPath)
{
    monster_race_type *r;
    int m = duel(&r);
    player_type *p = Players_real[1];
    p->taciturn_messages = 1;
    const monster_type &mon = monster_list[m];
    struct path {
        const char *what;
        void (*setup)(player_type *);
    } paths[] = {
        {"blows", [](player_type *) {}},
        {"too afraid", [](player_type *q) { q->afraid = 5; }},
        {"wraith refused", [](player_type *q) { q->tim_wraith = 10; }},
        {"a single blow", [](player_type *) {}},
    };
    // Both states are cleared before a row's setup, so fear from the second row cannot be what
    // stops the attack in the third.
    for (const path &c : paths) {
        p->afraid = 0;
        p->tim_wraith = 0;
        c.setup(p);
        // strcmp gives 0 for "a single blow", so that row passes 0 as the last argument and the
        // others pass 1 for a full attack.
        for (int i = 0; i < 5; i++)
            attack_monster(1, mon.my, mon.mx, std::strcmp(c.what, "a single blow") ? 1 : 0);
        std::string said = told(1);
        for (const char *t : {"You hit", "You miss", "too afraid", "It was a"})
            EXPECT_EQ(said.find(t), std::string::npos) << c.what << ": " << t;
        // An early return that left this raised would also swallow later messages that have
        // nothing to do with the attack.
        EXPECT_EQ(suppress_messages, 0) << c.what;
    }
    p->taciturn_messages = 0;
    p->afraid = 0;
    p->tim_wraith = 0;
    // The silence above proves little by itself; the same duel must speak once the taciturn
    // setting is off.
    EXPECT_NE(attack_until(m, "You hit the kobold for"), "");
    // A wraith strikes only what walks through walls and does not break them.
    p->tim_wraith = 10;
    // Plain assignment, not |=, so the race has exactly the flags named here and no other flag can
    // decide the outcome.
    r->flags2 = RF2_PASS_WALL;
    EXPECT_NE(attack_until(m, "You hit the kobold for"), "");
    r->flags2 = RF2_PASS_WALL | RF2_KILL_WALL;
    attack_monster(1, mon.my, mon.mx, 1);
    EXPECT_EQ(told(1).find("You"), std::string::npos);
}

TEST_F(Melee, SingleBlowCostsItsShareAndNoBlowsIsRefused)
{
    player_type *p = fighter("Ann", 20);   // in the town, on the surface
    p->store_num = -1;
    p->skill_thn = 2000;
    race(10, "kobold", 1);
    // 100000 hit points keep the monster alive through these attacks.
    int m = monster_by(1, 10, 100000);
    const monster_type &mon = monster_list[m];
    p->num_blow = 4;
    p->energy = 1000;
    attack_monster(1, mon.my, mon.mx, 0);
    // Integer division: 375 / 4 is 93, the remainder being dropped.
    EXPECT_EQ(p->energy, 1000 - 93);   // 375 / 4
    std::string said = told(1);
    // The one blow may hit or miss, so the two counts are added and must make 1.
    EXPECT_EQ(count(said, "You hit") + count(said, "You miss"), 1) << said;
    p->energy = 1000;
    attack_monster(1, mon.my, mon.mx, 1);
    EXPECT_EQ(p->energy, 1000) << "a full attack leaves the energy to the caller";

    // A blow's share is 375 divided by the number of blows, so a count of 0 has to be turned away
    // before that division.
    p->num_blow = 0;
    // The full attack above left its messages unread; they would otherwise be found by the check
    // after the loop.
    forget_all();
    for (auto attack : {attack_monster, attack_grid})
        attack(1, mon.my, mon.mx, 0);
    EXPECT_EQ(p->energy, 1000);
    EXPECT_EQ(told(1).find("You"), std::string::npos);
}

TEST_F(Melee, MartialArtsDraws)
{
    rand_seed_table(5);
    for (int i = 0; i < 2000; i++) {
        // Row 0 is the punch. At level 50 it comes up only when the second argument is true, while
        // levels 0 and 1 draw nothing else.
        EXPECT_NE(draw_martial_arts_row(50, false), 0) << "a master punched";
        EXPECT_EQ(draw_martial_arts_row(50, true), 0);
        EXPECT_EQ(draw_martial_arts_row(0, false), 0);
        EXPECT_EQ(draw_martial_arts_row(1, false), 0);
        int row = draw_martial_arts_row(20, false);
        // The row is random, so only its bound is checked: at level 20 no blow may need a higher
        // level.
        EXPECT_LE(ma_blows[row].min_level, 20);
    }
}

TEST_F(Melee, FightingStyles)
{
    int m = duel();
    player_type *p = Players_real[1];
    // These give the 6 expected below: 1 + 3 + 2.
    p->to_d = 3;
    p->to_d_melee = 2;
    // A martial artist with a shield fights bare-handed: 1 + to_d + to_d_melee.
    set_skill(p, SKILL_MARTIAL_ARTS, 50000);
    p->inventory[INVEN_ARM] = item(TV_SHIELD, 1, 0, 0, 50);
    std::string said = attack_until(m, "You hit the kobold for");
    // A hex escape takes in all hex digits that follow it. The g after \xff ends it, whereas a
    // letter from a to f would be read as part of the number.
    EXPECT_NE(said.find("You hit the kobold for \xffg" "6 \xffwdamage."), std::string::npos) << said;
    for (const char *t : {"You punch", "You kick", "You strike"})
        EXPECT_EQ(said.find(t), std::string::npos) << t;
    // Without the shield, a stunned master punches.
    p->inventory[INVEN_ARM] = object_type{};
    // The skill is still 50000, which scales to 50, a level that does not draw the punch
    // unstunned. The punches in the loop therefore come from the stun.
    p->stun = 10;
    for (int i = 0; i < 20; i++) {
        said = attack_until(m, "You hit the kobold for");
        EXPECT_NE(said.find("You punch the kobold."), std::string::npos) << said;
    }
    // A value of 500 (scaled to 0) ends its draw with a punch.
    p->stun = 0;
    set_skill(p, SKILL_MARTIAL_ARTS, 500);
    said = attack_until(m, "You hit the kobold for");
    EXPECT_NE(said.find("You punch the kobold."), std::string::npos) << said;
}

// The sleeping bonus goes with the first blow, hit or miss; the backstab
// bonus with the first hit.
TEST_F(Melee, SleepingAndBackstabBonusesAreSpentOnce)
{
    int m = duel();
    player_type *p = Players_real[1];
    p->num_blow = 4;
    // Hits and misses must both be common here, since the test needs attacks that open with
    // either.
    p->skill_thn = 60;   // about half the blows hit an armour class of 40
    monster_list[m].ac = 40;
    set_skill(p, SKILL_BACKSTAB, 20000);
    p->inventory[INVEN_WIELD] = sword();
    monster_type &mon = monster_list[m];
    int stabs = 0, missed_first = 0;
    for (int i = 0; i < 200; i++) {
        // The attack wakes the monster and wounds it, so both fields are set again for each round.
        mon.sleep = 50;
        mon.hp = 100000;
        attack_monster(1, mon.my, mon.mx, 1);
        std::string said = told(1);
        EXPECT_EQ(mon.sleep, 0);
        size_t stab = said.find("You stab the helpless, sleeping kobold for");
        size_t miss = said.find("You miss"), hit = said.find("You hit");
        EXPECT_LE(count(said, "You stab"), 1);
        if (stab != std::string::npos) {
            stabs++;
            // The stab has to be the first blow: if a miss or an ordinary hit is told as well, it
            // must stand later in the text.
            EXPECT_TRUE(miss == std::string::npos || stab < miss) << said;
            EXPECT_TRUE(hit == std::string::npos || stab < hit) << said;
        } else if (miss != std::string::npos && (hit == std::string::npos || miss < hit)) {
            missed_first++;
        }
    }
    // Both counters must have moved, or the loop could pass without having seen one of the two
    // openings.
    EXPECT_GT(stabs, 0);
    EXPECT_GT(missed_first, 0);

    int backstabs = 0;
    for (int i = 0; i < 200; i++) {
        // Awake but afraid, so the backstab bonus applies and the sleeping one does not.
        mon.sleep = 0;
        mon.fear = 20;
        mon.hp = 100000;
        attack_monster(1, mon.my, mon.mx, 1);
        std::string said = told(1);
        int n = count(said, "You backstab the fleeing kobold for");
        EXPECT_LE(n, 1);
        // Some blow landed, so there must be exactly one backstab and it must come before any
        // ordinary hit. Misses may precede it, unlike with the sleeping bonus.
        if (said.find("You hit") != std::string::npos || said.find("You backstab") != std::string::npos) {
            EXPECT_EQ(n, 1) << said;
            size_t hit = said.find("You hit");
            EXPECT_TRUE(hit == std::string::npos || said.find("You backstab") < hit) << said;
        }
        backstabs += n;
    }
    EXPECT_GT(backstabs, 0);

    // The sleeping bonus on a monster of vast hit points is held to 16 bits.
    p->skill_thn = 5000;
    mon.ac = 0;
    p->num_blow = 1;
    // Far above 32767, the largest signed 16-bit value, so a bonus drawn from the hit points would
    // overflow if it were not held.
    mon.hp = mon.max_hp = 100000000;
    std::string said;
    // Stops at the first stab. If none comes in 50 tries, said stays empty and the check below
    // fails.
    for (int i = 0; i < 50 && said.empty(); i++) {
        mon.sleep = 50;
        attack_monster(1, mon.my, mon.mx, 1);
        std::string s = told(1);
        if (s.find("You stab") != std::string::npos)
            said = s;
    }
    EXPECT_NE(said.find("You stab the helpless, sleeping kobold for \xffp" "32767 "), std::string::npos)
        << said;
}

TEST_F(Melee, RingwraithDestroysAPlainWeapon)
{
    monster_race_type *r;
    int m = duel(&r, "Ringwraith");
    // Added with |= so the race keeps the flags that duel gave it.
    r->flags7 |= RF7_NAZGUL;
    player_type *p = Players_real[1];
    p->inventory[INVEN_WIELD] = sword();
    // The fixed seed makes the run repeatable; the three message checks all read the one attack in
    // which the first hit landed.
    rand_seed_table(31);
    std::string said = attack_until(m, "You hit");
    EXPECT_NE(said.find("The Ringwraith is IMPERVIOUS to the mundane weapon."), std::string::npos) << said;
    EXPECT_NE(said.find("Your weapon *DISINTEGRATES*!"), std::string::npos) << said;
    EXPECT_NE(said.find("for \xffg" "0 \xffwdamage."), std::string::npos) << said;
    // A k_idx of 0 marks an empty slot: the weapon is gone, not merely damaged.
    EXPECT_EQ(p->inventory[INVEN_WIELD].k_idx, 0);
    EXPECT_EQ(monster_list[m].hp, 100000);
    // With a slay of evil the blow hurts.
    p->inventory[INVEN_WIELD] = sword(TR1_SLAY_EVIL);
    said = attack_until(m, "You hit");
    EXPECT_EQ(said.find("IMPERVIOUS"), std::string::npos) << said;
    EXPECT_LT(monster_list[m].hp, 100000);
}

// A race whose name holds "Fire" harms a burning weapon on 4 % of the hits,
// less with protection, never with immunity.
TEST_F(Melee, FireRaceHarmsTheWeapon)
{
    int m = duel(nullptr, "Fire hound");
    player_type *p = Players_real[1];
    const monster_type &mon = monster_list[m];
    struct row {
        const char *what;
        int8_t resist, immune;
        // 4 % of 3,000 is 120, so 80 to 165 leaves room for chance. The resistance band lies lower
        // and overlaps it slightly; immunity allows no harm at all.
        int low, high;   // harmed weapons in 3,000 hits
    } rows[] = {{"no protection", 0, 0, 80, 165}, {"resistance", 1, 0, 30, 95}, {"immunity", 0, 1, 0, 0}};
    for (const row &c : rows) {
        p->resist_fire = c.resist;
        p->immune_fire = c.immune;
        int harmed = 0, hits = 0;
        const object_type club = item(TV_HAFTED, 1, 1, 1, 100);
        // The cap of 10,000 attacks turns a poor hit rate into a failed count below instead of an
        // endless loop.
        for (int i = 0; hits < 3000 && i < 10000; i++) {
            // A fresh club each time, so one harmed weapon is counted once and does not carry its
            // penalty into later rounds.
            p->inventory[INVEN_WIELD] = club;
            attack_monster(1, mon.my, mon.mx, 1);
            std::string said = told(1);
            if (said.find("You hit") == std::string::npos)
                continue;
            hits++;
            harmed += p->inventory[INVEN_WIELD].to_d < 0;
        }
        EXPECT_EQ(hits, 3000);
        EXPECT_GE(harmed, c.low) << c.what;
        EXPECT_LE(harmed, c.high) << c.what;
    }
}

TEST_F(Melee, ColdAuraCutByResistanceAndOpposition)
{
    monster_race_type *r;
    int m = duel(&r);
    r->level = 40;   // 2d3
    r->flags3 |= RF3_AURA_COLD;
    player_type *p = Players_real[1];
    struct row {
        const char *what;
        int8_t resist, immune;
        int16_t oppose;
        // 2d3 gives 2 to 6. The narrower ranges fit a cut to a third that leaves at least 1: 6
        // becomes 2, and cutting that again gives 1.
        int low, high;
    } rows[] = {{"nothing", 0, 0, 0, 2, 6}, {"opposition", 0, 0, 10, 1, 2}, {"both", 1, 0, 10, 1, 1},
                {"immunity", 0, 1, 0, 0, 0}};
    for (const row &c : rows) {
        p->resist_cold = c.resist;
        p->immune_cold = c.immune;
        p->oppose_cold = c.oppose;
        // The set is ordered, so its first and last elements are the least and greatest loss. Each
        // end of 2d3 has a chance of 1 in 9, so 100 rounds almost surely show both.
        std::set<int> seen;
        for (int i = 0; i < 100; i++) {
            p->chp = 500;
            monster_aura_hits(1, m);
            std::string said = told(1);
            if (c.immune) {
                EXPECT_EQ(said.find("freezing"), std::string::npos);
                EXPECT_EQ(p->chp, 500);
                continue;
            }
            int lost = 500 - p->chp;
            seen.insert(lost);
            EXPECT_NE(said.find("You are freezing for \xffw" + std::to_string(lost) + "\xffw damage!"),
                      std::string::npos)
                << said;
        }
        // An immune player's rounds record nothing, and reading the ends of an empty set would be
        // undefined.
        if (!c.immune) {
            EXPECT_EQ(*seen.begin(), c.low) << c.what;
            EXPECT_EQ(*seen.rbegin(), c.high) << c.what;
        }
    }
    // Feeling the aura also teaches it: the race's known flags gain the bit.
    EXPECT_TRUE(r_info[10].known_flags3 & RF3_AURA_COLD);
}

TEST_F(Melee, MonsterCountersStopAt255AndImpactOnOneSidedDice)
{
    int m = duel();
    player_type *p = Players_real[1];
    monster_type &mon = monster_list[m];
    // Five below the limit, so repeated stuns must reach it. A byte that wrapped round would end
    // at some small number instead of 255.
    mon.stun = 250;
    mon.confusion = 250;
    for (int i = 0; i < 30; i++) {
        // Set again before each attack, so that it does not matter whether the last one used them
        // up.
        p->stunning = 1;
        p->confusing = 1;
        attack_monster(1, mon.my, mon.mx, 1);
    }
    EXPECT_EQ(mon.stun, 255);
    EXPECT_EQ(mon.confusion, 255);
    // An impact weapon of 1d0 or 1d1 earns no earthquake and divides by nothing.
    p->impact = 1;
    // Getting through the loop is the main point: an integer division by 0, from ds or from ds -
    // 1, would normally end the program.
    for (int ds : {0, 1}) {
        p->inventory[INVEN_WIELD] = item(TV_HAFTED, 1, 1, ds, 100);
        for (int i = 0; i < 30; i++)
            attack_monster(1, mon.my, mon.mx, 1);
    }
    EXPECT_NE(p->inventory[INVEN_WIELD].k_idx, 0);
}

TEST_F(Melee, VampireFeedsOnTheKill)
{
    int m = duel(nullptr, "kobold", 1);
    player_type *p = Players_real[1];
    p->prace = RACE_VAMPIRE;
    p->vampiric_melee = 100;
    p->food = 1000;
    monster_list[m].max_hp = 200;
    std::string said = attack_until(m, "You have slain the kobold.", 50);
    EXPECT_NE(said, "");
    // 300 / 300 is 1, so the meal is (6 - 1) * 100 = 500 and the food ends at 1500. Feeding more
    // than once on the kill would overshoot.
    EXPECT_EQ(p->food, 1000 + (6 - 300 / 300) * 100);
}

// The drain of a whole attack is told once and heals at most 50; undead
// give nothing.
TEST_F(Melee, DrainIsToldOnceWithinItsBudget)
{
    monster_race_type *r;
    int m = duel(&r);
    player_type *p = Players_real[1];
    p->vampiric_melee = 100;
    p->num_blow = 6;
    // 20d20 averages 210, so 20 attacks of 6 blows deal roughly 25,000 and the monster lives
    // through the loop.
    p->inventory[INVEN_WIELD] = item(TV_HAFTED, 1, 20, 20, 100);   // about 200 a blow
    const monster_type &mon = monster_list[m];
    for (int i = 0; i < 20; i++) {
        // One hit point leaves room for the whole drain, so the limit checked is the budget of 50
        // and not the player's full health.
        p->chp = 1;
        attack_monster(1, mon.my, mon.mx, 1);
        std::string said = told(1);
        EXPECT_LE(count(said, "Your weapon drains life from the kobold!"), 1) << said;
        EXPECT_LE(p->chp, 1 + 50);
        // An attack that only misses drains nothing, so healing is demanded only when a hit was
        // told.
        if (said.find("You hit") != std::string::npos) {
            EXPECT_GT(p->chp, 1);
        }
    }
    r->flags3 |= RF3_UNDEAD;
    p->chp = 1;
    attack_monster(1, mon.my, mon.mx, 1);
    EXPECT_EQ(p->chp, 1);
    EXPECT_EQ(told(1).find("drains"), std::string::npos);
}

// Walking into a pet swaps places with it, but only onto a grid the player
// could walk onto; his own pet is not swapped with while he is confused.
TEST_F(Melee, PetSwapNeedsAGridThePlayerCanEnter)
{
    int m = duel();
    player_type *p = Players_real[1];
    monster_type &mon = monster_list[m];
    mon.pet = 1;
    // Ownership matters for the confused case below, which concerns the player's own pet.
    mon.owner = p->id;
    level_cave cave = find_level_cave(&p->wpos);
    // Taken before the attacks, because a swap changes both positions and the checks compare
    // against the old ones.
    int py = p->py, px = p->px, my = mon.my, mx = mon.mx;

    set_grid_feature(cave, my, mx, FEAT_TREE);   // no walking into trees
    attack_monster(1, my, mx, 1);
    EXPECT_EQ(p->py, py);
    EXPECT_EQ(p->px, px);
    EXPECT_EQ(cave[my][mx].occupant, m);
    EXPECT_EQ(told(1).find("You"), std::string::npos);

    set_grid_feature(cave, my, mx, TEST_FLOOR);
    p->confused = 5;
    attack_monster(1, my, mx, 1);
    EXPECT_EQ(cave[my][mx].occupant, m) << "a confused owner does not swap";
    EXPECT_EQ(told(1).find("You"), std::string::npos) << "nor strike his pet";

    p->confused = 0;
    attack_monster(1, my, mx, 1);
    EXPECT_NE(told(1).find("You swap positions with the kobold."), std::string::npos);
    EXPECT_EQ(p->py, my);
    EXPECT_EQ(p->px, mx);
    EXPECT_EQ(mon.my, py);
    EXPECT_EQ(mon.mx, px);
    EXPECT_EQ(cave[py][px].occupant, m);
    // A grid's occupant is positive for a monster index and negative for a player, so -1 is player
    // 1.
    EXPECT_EQ(cave[my][mx].occupant, -1);
    // The hit points are untouched after the three attempts, so neither the refusals nor the swap
    // turned into a blow.
    EXPECT_EQ(mon.hp, 100000);
}

// Two players on neighbouring grids, Ann as player 1 and Bob as player 2. The attacker hardly
// misses and strikes once, and the victim has health to spare, so a test can trace a single blow.
// Tests override what they need after this.
class PlayerFight : public Melee {
protected:
    player_type *p = nullptr, *q = nullptr;
    void SetUp() override
    {
        // The base set-up comes first, since the fighters are placed in the world it builds.
        Melee::SetUp();
        p = fighter("Ann", 20);   // (6, 6) of the town
        q = fighter("Bob", 20);   // (7, 7)
        p->skill_thn = 2000;
        p->num_blow = 1;
        q->chp = q->mhp = 2000;
        q->pkill = PKILL_SWITCHED;
        p->store_num = q->store_num = -1;
        // Each is made visible to the other; the messages checked in these tests call both by
        // name.
        p->play_vis[2] = q->play_vis[1] = 1;
        cfg.use_pk_rules = 0;
        forget_all();
    }
};

TEST_F(PlayerFight, DefencelessVictimGetsTheAttackerJailedOrBound)
{
    cfg.use_pk_rules = 1;
    // Undoes the fighting state given in SetUp, which makes Bob the defenceless one.
    q->pkill = 0;
    attack_player(1, q->py, q->px, 1);
    EXPECT_EQ(q->chp, 2000);
    EXPECT_NE(log_text().find("Ann attacked defenceless Bob\n"), std::string::npos) << log_text();
    std::string said = told(1);
    // Either punishment will do: time in jail, or the binding message together with a paralysis of
    // at least 15.
    EXPECT_TRUE(p->tim_jail > 0 || (said.find("You feel yourself bound hand and foot!") != std::string::npos &&
                                    p->paralyzed >= 15))
        << said;
}

TEST_F(PlayerFight, ArmourCutsAndThirdsTheDamage)
{
    p->to_d = 99;   // bare hands: 1 + 99
    q->ac = 30;
    // The 50 is 30 + 20, and the + 2 makes the third round up: 80 / 3 alone would give 26.
    q->to_a = 20;   // 100 - 100 x 50 / 250 = 80, (80 + 2) / 3 = 27
    std::string said;
    // Ends with the first hit, so the victim has lost exactly one blow's damage when his hit
    // points are compared.
    for (int i = 0; i < 50 && said.find("You hit") == std::string::npos; i++) {
        attack_player(1, q->py, q->px, 1);
        said = told(1);
    }
    EXPECT_NE(said.find("You hit Bob for \xffy" "27 \xffwdamage."), std::string::npos) << said;
    EXPECT_NE(told(2).find("Ann hits you for \xffR" "27 \xffwdamage."), std::string::npos);
    EXPECT_EQ(q->chp, 2000 - 27);
    EXPECT_TRUE(is_hostile_to(2, 1)) << "the victim turns hostile";
}

TEST_F(PlayerFight, DodgeChance)
{
    // 20 x 19 / 10 is 38, and 200 - 38 = 162 is held to 80 %.
    q->dodge_level = 200;   // min(80, 200 - 20 x 19 / 10)
    int dodged = 0, hit = 0, heard = 0;
    for (int i = 0; i < 2000; i++) {
        q->chp = 2000;
        // The final 0 asks for a single blow, so a round adds at most one dodge or one hit.
        attack_player(1, q->py, q->px, 0);
        std::string said = told(1);
        dodged += count(said, "Bob dodges your attack!");
        hit += count(said, "You hit Bob");
        heard += count(told(2), "You dodge Ann's attack!");
    }
    // Plain misses are left out of the total. With close to 2,000 samples the standard deviation
    // is about 0.9 %, so a margin of 4 rarely fails by chance.
    EXPECT_NEAR(dodged * 100 / (dodged + hit), 80, 4);
    EXPECT_EQ(heard, dodged);
}

// On grids where players do not fight, a beaten player is sent away and
// never killed.
TEST_F(PlayerFight, BeatingOnMarkedGrids)
{
    find_level_cave(&q->wpos)[q->py][q->px].info |= CELL_NO_PK;
    p->to_d = 99;
    // A blow of about 100, even after armour and the cut to a third, far exceeds 3 hit points and
    // would kill anywhere else.
    q->chp = 3;
    int qy = q->py, qx = q->px;
    std::string said;
    // Must stop at the first hit: the victim has moved by then, and another attack would follow
    // him to his new grid.
    for (int i = 0; i < 50 && said.find("You hit") == std::string::npos; i++) {
        attack_player(1, q->py, q->px, 1);
        said = told(1);
    }
    EXPECT_NE(said.find("You have beaten Bob"), std::string::npos) << said;
    EXPECT_NE(told(2).find("Ann has beaten you up!"), std::string::npos);
    EXPECT_TRUE(q->py != qy || q->px != qx) << "teleported away";
    EXPECT_EQ(q->death, 0);
    EXPECT_GT(q->chp, 0);
}

TEST_F(PlayerFight, BlackBreathPassesBothWays)
{
    p->black_breath = 1;
    // Infection is a matter of chance, so the contact is repeated until it takes, up to 200 times.
    for (int i = 0; i < 200 && !q->black_breath; i++)
        pass_black_breath(1, 2);
    EXPECT_TRUE(q->black_breath);
    EXPECT_NE(told(2).find("You feel the Black Breath slowly draining you of life..."), std::string::npos);
    EXPECT_NE(log_text().find("BLACK-BREATH: Bob was infected by Ann\n"), std::string::npos);
    // Now only Bob carries it, and the call stays (1, 2), so an infection of Ann has to run from
    // the second player to the first.
    p->black_breath = 0;
    for (int i = 0; i < 200 && !p->black_breath; i++)
        pass_black_breath(1, 2);
    EXPECT_TRUE(p->black_breath) << "from the touched player to the mover";
    // A ghost never catches it; an AFK player in a town is spared.
    player_type *g = fighter("Cat", 20);
    g->ghost = 1;
    // Infects directly, without the chance of a contact, so only being a ghost can spare her.
    infect_black_breath(3);
    EXPECT_FALSE(g->black_breath);
    g->ghost = 0;
    g->afk = 1;
    // Ann carries the breath again from the step above, so these contacts have a real source.
    for (int i = 0; i < 200; i++)
        pass_black_breath(1, 3);
    EXPECT_FALSE(g->black_breath);
}

} // namespace
