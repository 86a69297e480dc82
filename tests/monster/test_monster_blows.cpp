// A monster's blows against a player, the thefts and the counter-strikes of
// the player's auras, and blows between monsters.
#include "monster_fixture.h"

#include "core/rand.h"
#include "data/config.h"
#include "data/info_objects.h"
#include "monster/monster_blows.h"
#include "monster/monster_fight.h"
#include "object/object_kind.h"
#include "object/tval.h"
#include "player/skills.h"
#include "player/timed.h"
#include "support/packet_capture.h"

#include <algorithm>
#include <set>

namespace {

// One monster in slot m_idx fights player p, and the blow slots a test fills decide how. Hits,
// thefts and auras are rolled, so the tests repeat an attack and check a set of outcomes, a range
// or a smallest count. The player's 30000 hit points outlast the blows used here.
class MonsterBlows : public MonsterTest {
protected:
    int m_idx = 0;
    player_type *p = nullptr;

    // The base fixture goes first, then the object list is emptied and a small table of kinds is
    // built. Tests that call prepare_object with kind 2 count on it being the wand. Each test
    // begins with the same Rand_value.
    void SetUp() override
    {
        MonsterTest::SetUp();
        reset_object_list();
        alloc_k_info();
        // One past the last kind filled in below.
        max_k_idx = 3;
        k_info[1].tval = TV_GOLD;
        k_info[1].sval = SV_GOLD_GOLD;
        k_info[2].tval = TV_WAND;
        k_info[2].sval = 1;
        Rand_value = 4242;
    }

    void TearDown() override
    {
        reset_object_list();
        MonsterTest::TearDown();
    }

    // A kobold of the level at (10, 11) next to a player at (10, 10) who sees it.
    void set_up_fight(int level = 10, const char *name = "kobold")
    {
        race(1, name, level);
        m_idx = place(1, here, 10, 11);
        monster_list[m_idx].level = (int16_t)level;
        // Enough hit points to outlast the counter-strikes; a test that wants the monster dead
        // lowers hp itself.
        monster_list[m_idx].hp = monster_list[m_idx].max_hp = 1000;
        p = add_player(here, 10, 10, 30000);
        p->mhp = 30000;
        p->lev = 30;
        p->skill_thn = 50;
        p->msane = p->csane = 1000;
        // A grid names a monster by its positive index and a player by the negative one, so player
        // 1 stands here as -1.
        grid(here, 10, 10).occupant = -1;
        p->mon_vis[m_idx] = 1;
    }

    // Fills one slot and leaves the others alone, so a test can swap slot 0 and keep the rest.
    // One-sided dice give a fixed roll: 7 dice of 1 side are 7 damage before armour. The casts
    // keep only values up to 255 intact.
    void blow(int slot, int method, int effect, int dice, int sides)
    {
        monster_blow_type &b = monster_list[m_idx].blow[slot];
        b.method = (uint8_t)method;
        b.effect = (uint8_t)effect;
        b.d_dice = (uint8_t)dice;
        b.d_side = (uint8_t)sides;
    }

    // Hit point losses of `n` attacks of the blows set, the player healed
    // in between.
    std::set<int> losses(int n)
    {
        std::set<int> out;
        for (int k = 0; k < n; k++) {
            // Healing first makes each loss count from 30000; a miss goes into the set as 0.
            p->chp = 30000;
            monster_melee_player(1, m_idx);
            out.insert(30000 - p->chp);
        }
        return out;
    }
};

TEST_F(MonsterBlows, DamageByEffectMethodAndArmour)
{
    struct row {
        int method, effect, dice, ac, to_a;
        // The losses that may occur and also must occur, since the sets are compared whole; 0
        // stands for a miss or a harmless hit.
        std::set<int> seen;
    };
    // The division drops the remainder: in the bite row 1500 / 350 is 4, which leaves 10 + 6 = 16.
    const row rows[] = {
        // 100 - 100 * 150 / 250: armour counts up to 150.
        {RBM_TOUCH, RBE_HURT, 100, 300, 0, {0, 40}},
        // Half kept, half through the armour: 10 + 10 - 10 * 150 / 350.
        {RBM_BITE, RBE_POISON, 20, 150, 0, {0, 16}},
        // A distant method keeps the whole roll, and only to_a counts.
        {RBM_SPORE, RBE_POISON, 20, 150, 0, {0, 20}},
        {RBM_GAZE, RBE_HURT, 100, 300, 0, {0, 100}},
        // "*" always hits and does no harm.
        {RBM_HIT, RBE_ANY, 2, 0, 0, {0}},
        // Madness takes sanity, a parasite nothing.
        {RBM_GAZE, RBE_INSANITY, 10, 0, 0, {0}},
        {RBM_TOUCH, RBE_PARASITE, 10, 0, 0, {0}},
    };
    set_up_fight(50);
    for (const row &r : rows) {
        // The rows share one loop, so this number tells which of them failed.
        SCOPED_TRACE(r.method * 100 + r.effect);
        // One-sided dice leave hit or miss as the only chance. The "*" row rolls 2 dice of 5 and
        // must still cost nothing.
        blow(0, r.method, r.effect, r.dice, r.effect == RBE_ANY ? 5 : 1);
        p->ac = (int16_t)r.ac;
        p->to_a = (int16_t)r.to_a;
        // Sixty attacks for each row give both a hit and a miss room to turn up.
        EXPECT_EQ(losses(60), r.seen);
    }
}

TEST_F(MonsterBlows, WhatThePlayerIsTold)
{
    set_up_fight(50);
    blow(0, RBM_TOUCH, RBE_HURT, 7, 1);
    packet_capture cap;
    // A touch can miss, so twenty are made and one report of damage is enough.
    for (int k = 0; k < 20; k++)
        monster_melee_player(1, m_idx);
    std::vector<std::string> said = messages_of(cap.bytes());
    // The hex escape ends at r and at w because they are not hex digits; a letter from a to f in
    // that place would be read as part of the escape.
    EXPECT_NE(std::find(said.begin(), said.end(), "the kobold touches you for \xffr7 \xffwdamage."),
              said.end());

    // "*" shows nothing; madness shivers and takes only sanity.
    cap.clear();
    blow(0, RBM_HIT, RBE_ANY, 2, 5);
    monster_melee_player(1, m_idx);
    EXPECT_TRUE(messages_of(cap.bytes()).empty());
    blow(0, RBM_GAZE, RBE_INSANITY, 10, 1);
    // Hit points are set anew, so the two checks below show that the gaze cost sanity alone.
    p->chp = 30000;
    monster_melee_player(1, m_idx);
    EXPECT_EQ(p->chp, 30000);
    EXPECT_LT(p->csane, 1000);
}

TEST_F(MonsterBlows, ANameWithDirectivesIsPrintedAsItIs)
{
    // If the name were used as a format string, %s and %n would be taken as directives and look
    // for arguments that nobody passed.
    set_up_fight(50, "%s%n");
    blow(0, RBM_GAZE, RBE_HURT, 9, 1);
    packet_capture cap;
    for (int k = 0; k < 10; k++)
        monster_melee_player(1, m_idx);
    std::vector<std::string> said = messages_of(cap.bytes());
    EXPECT_NE(std::find(said.begin(), said.end(), "the %s%n gazes at you for \xffr9 \xffwdamage."),
              said.end());
}

TEST_F(MonsterBlows, DodgingSparesOnlyTouchingBlows)
{
    set_up_fight(1);
    p->dodge_level = 200;
    packet_capture cap;
    blow(0, RBM_GAZE, RBE_HURT, 5, 1);
    for (int k = 0; k < 30; k++)
        monster_melee_player(1, m_idx);
    std::vector<std::string> said = messages_of(cap.bytes());
    EXPECT_EQ(std::count(said.begin(), said.end(), "You dodge the kobold's attack!"), 0);
    cap.clear();
    blow(0, RBM_TOUCH, RBE_HURT, 5, 1);
    for (int k = 0; k < 30; k++)
        monster_melee_player(1, m_idx);
    said = messages_of(cap.bytes());
    // A dodge is still a roll, so more than ten in thirty are asked for and not all of them.
    EXPECT_GT(std::count(said.begin(), said.end(), "You dodge the kobold's attack!"), 10);
}

TEST_F(MonsterBlows, TheRighteousRepelTheEvil)
{
    set_up_fight(1);
    // The flag sits on the race, and so does known_flags3, read at the end: repelling the monster
    // records its evil as known.
    r_info[1].flags3 |= RF3_EVIL;
    p->protevil = 10;
    p->lev = 51;
    blow(0, RBM_GAZE, RBE_HURT, 5, 1);
    packet_capture cap;
    // An attack must cost nothing whether it is repelled or simply misses; the message count then
    // shows that more than half were repelled.
    EXPECT_EQ(losses(20), std::set<int>{0});
    std::vector<std::string> said = messages_of(cap.bytes());
    EXPECT_GT(std::count(said.begin(), said.end(), "The kobold is repelled."), 10);
    EXPECT_TRUE(r_info[1].known_flags3 & RF3_EVIL);
}

TEST_F(MonsterBlows, StrongBlowsCutOrStunByGrade)
{
    set_up_fight(50);
    // The configuration is global, so the old limit is put back at the end. The checks in between
    // are EXPECT ones, which do not leave the test early.
    auto saved_limit = cfg.spell_stack_limit;
    cfg.spell_stack_limit = 10000;
    // 50 of 50 at no armour: grade 1 + 6 and more, the heaviest wounds; a
    // claw only cuts, a kick only stuns.
    struct row {
        int method;
        // A pointer to member lets one loop check the cut for the claw and the stun for the kick.
        int16_t player_type::*counter;
        int grade_above_6;
    };
    const row rows[] = {{RBM_CLAW, &player_type::cut, 500}, {RBM_KICK, &player_type::stun, 200}};
    for (const row &r : rows) {
        blow(0, r.method, RBE_HURT, 50, 1);
        int hits = 0;
        for (int k = 0; k < 10; k++) {
            // Cleared before each attack, so that the grade seen comes from one blow and not from
            // several added up.
            p->cut = p->stun = 0;
            p->chp = 30000;
            monster_melee_player(1, m_idx);
            // A miss costs nothing and is left out; the count of hits afterwards makes sure that
            // the checks were reached.
            if (p->chp == 30000)
                continue;
            hits++;
            EXPECT_EQ(p->*r.counter, r.grade_above_6);
            // The sum equals the one counter, so the other stayed at 0.
            EXPECT_EQ(p->cut + p->stun, r.grade_above_6);
        }
        EXPECT_GT(hits, 5);
    }
    // A weak blow below its maximum's 95 % never wounds.
    blow(0, RBM_CLAW, RBE_HURT, 1, 30);
    p->cut = 0;
    for (int k = 0; k < 30; k++) {
        p->chp = 30000;
        monster_melee_player(1, m_idx);
        // 95 % of 30 is 28.5, so a loss under 28 is clearly too weak to wound. Losses of 28 to 30
        // are left unchecked.
        if (30000 - p->chp < 28) {
            EXPECT_EQ(p->cut, 0);
        }
        p->cut = 0;
    }
    cfg.spell_stack_limit = saved_limit;
}

TEST_F(MonsterBlows, ABlowOutsideTheTablesIsSkippedAndLoggedOnce)
{
    set_up_fight(50);
    // Slots 0 and 1 each hold one number outside the tables, 40 as a method and 99 as an effect.
    // The attack must pass over both and still reach slot 2, whose 3 damage is the only loss seen.
    blow(0, 40, RBE_HURT, 5, 1);
    blow(1, RBM_GAZE, 99, 5, 1);
    blow(2, RBM_GAZE, RBE_HURT, 3, 1);
    // The server log is echoed to standard output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(losses(20), (std::set<int>{0, 3}));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("blow 0 has method 40"), std::string::npos);
    EXPECT_EQ(log.find("blow 1 has method"), std::string::npos);
}

TEST_F(MonsterBlows, GoldTheft)
{
    set_up_fight();
    p->au = 1000000;
    for (int k = 0; k < 20; k++) {
        p->au = 1000000;
        EXPECT_TRUE(monster_steals_gold(1, m_idx));
        // The bounds fit a twentieth of the purse, 1000000 / 20 = 50000, plus 1 to 3000.
        EXPECT_GE(1000000 - p->au, 50001);
        EXPECT_LE(1000000 - p->au, 53000);
    }
    p->au = 0;
    packet_capture cap;
    monster_steals_gold(1, m_idx);
    EXPECT_EQ(messages_of(cap.bytes()), std::vector<std::string>{"Nothing was stolen."});
    // So small a purse is taken whole, and a second message then follows the first.
    p->au = 5;
    cap.clear();
    monster_steals_gold(1, m_idx);
    EXPECT_EQ(p->au, 0);
    EXPECT_EQ(messages_of(cap.bytes()),
              (std::vector<std::string>{"Your purse feels lighter.", "All of your coins were stolen!"}));
}

TEST_F(MonsterBlows, ItemTheftSplitsWandCharges)
{
    set_up_fight();
    object_type &w = p->inventory[0];
    prepare_object(&w, 2);
    w.number = 3;
    w.pval = 9;
    int tries = 0;
    // A theft may fail by chance, so it is tried again until one succeeds. The first success ends
    // the loop, so just one wand is gone.
    while (!monster_steals_item(1, m_idx) && tries++ < 50) {
    }
    ASSERT_EQ(w.number, 2);
    // The charges are shared out over the stack: 9 over 3 wands is 3 each, so the stolen one takes
    // 3 and the two left keep 6.
    EXPECT_EQ(w.pval, 6);
    // The thief's loot is reached through first_object, where 0 would mean that it carries
    // nothing.
    int held = monster_list[m_idx].first_object;
    ASSERT_NE(held, 0);
    EXPECT_EQ(o_list[held].number, 1);
    EXPECT_EQ(o_list[held].pval, 3);
    EXPECT_EQ(o_list[held].held_by_monster, m_idx);
}

TEST_F(MonsterBlows, NothingIsStolenWithoutAFreeObjectSlot)
{
    set_up_fight();
    object_type &w = p->inventory[0];
    prepare_object(&w, 2);
    w.number = 3;
    w.pval = 9;
    // Each slot from 1 up gets a kind and both counters stand at the limit, so there is neither a
    // freed slot nor room at the end for the loot.
    for (int i = 1; i < MAX_O_IDX; i++)
        o_list[i].k_idx = 1;
    o_max = MAX_O_IDX;
    live_object_count = MAX_O_IDX;
    packet_capture cap;
    for (int k = 0; k < 20; k++)
        EXPECT_FALSE(monster_steals_item(1, m_idx));
    // The stack must stay whole: taking the wand before a slot is found would lose it together
    // with its charges.
    EXPECT_EQ(w.number, 3);
    EXPECT_EQ(w.pval, 9);
    for (const std::string &m : messages_of(cap.bytes()))
        EXPECT_EQ(m.find("was stolen"), std::string::npos) << m;
}

TEST_F(MonsterBlows, SeductionBesideAnotherMonsterDisturbs)
{
    set_up_fight();
    race(2, "goblin");
    // Diagonally next to the player at (10, 10), which makes the goblin the onlooker.
    place(2, here, 9, 9);
    object_type &body = p->inventory[INVEN_BODY];
    prepare_object(&body, 2);
    blow(0, RBM_TOUCH, RBE_SEDUCE, 0, 0);
    blow(1, RBM_TOUCH, RBE_HURT, 5, 1);
    packet_capture cap;
    // The seducer leaves its grid when it succeeds, so a changed position ends the loop.
    for (int k = 0; k < 30 && monster_list[m_idx].my == 10 && monster_list[m_idx].mx == 11; k++)
        monster_melee_player(1, m_idx);
    std::vector<std::string> said = messages_of(cap.bytes());
    EXPECT_NE(std::find(said.begin(), said.end(), "Two of you feel disturbed."), said.end());
    EXPECT_NE(std::find(said.begin(), said.end(), "There is a puff of smoke!"), said.end());
    // The attack ends there: the second blow never lands after a seduction.
    EXPECT_EQ(body.k_idx, 2);
}

TEST_F(MonsterBlows, AFireAuraKillsOnTheFirstBlow)
{
    set_up_fight();
    monster_list[m_idx].hp = 1;
    p->sh_fire = 1;
    p->sh_cold = 1;
    // "*" hits without harm, so it sets off the aura but cannot lower chp. A loss could only come
    // from the second blow, which a dead monster must not strike.
    blow(0, RBM_HIT, RBE_ANY, 1, 1);
    blow(1, RBM_HIT, RBE_HURT, 5, 1);
    packet_capture cap;
    EXPECT_TRUE(monster_melee_player(1, m_idx));
    // Race 0 marks an empty slot: the monster was erased in the middle of its own attack.
    EXPECT_EQ(monster_list[m_idx].r_idx, 0);
    EXPECT_EQ(p->chp, 30000);
    std::vector<std::string> said = messages_of(cap.bytes());
    ASSERT_FALSE(said.empty());
    int flames = 0, frost = 0;
    for (const std::string &m : said) {
        // Matched by its beginning, since the rolled damage follows.
        flames += m.rfind("The kobold is enveloped in flames for ", 0) == 0;
        frost += m.find("freezes") != std::string::npos;
    }
    EXPECT_EQ(flames, 1);
    // Both auras are on, but the fire goes first and leaves nothing for the cold to strike.
    EXPECT_EQ(frost, 0);
}

TEST_F(MonsterBlows, AnAuraRaisesStunNoFurtherThan255)
{
    set_up_fight(1);
    // Two below the limit, so that a few more stuns would pass it; a count that wrapped round
    // would come out small.
    monster_list[m_idx].stun = 253;
    p->s_info[SKILL_AURA_SHIVER].value = 50000;
    blow(0, RBM_HIT, RBE_ANY, 1, 1);
    for (int k = 0; k < 20; k++)
        monster_melee_player(1, m_idx);
    EXPECT_EQ(monster_list[m_idx].stun, 255);
}

TEST_F(MonsterBlows, APetKillingALevel35MonsterGains3)
{
    race(1, "dog", 10);
    race(2, "ogre", 35);
    int pet = place(1, here, 10, 10);
    int foe = place(2, here, 10, 11);
    monster_list[pet].pet = 1;
    monster_list[pet].level = 10;
    monster_list[pet].blow[0] = {RBM_BITE, RBE_HURT, 50, 1, 0, 0};
    monster_list[foe].hp = monster_list[foe].max_hp = 1;
    // The target comes first and the attacker second. A bite may miss, so it is repeated until the
    // foe's race is 0, and a miss still returns true.
    for (int k = 0; k < 20 && monster_list[foe].r_idx; k++)
        EXPECT_TRUE(monster_melee_monster(foe, pet));
    ASSERT_EQ(monster_list[foe].r_idx, 0);
    EXPECT_EQ(monster_list[pet].exp, 3);

    // The flag on the race keeps the pet from attacking at all, and the call returns false
    // although the new foe stands next to it.
    r_info[1].flags1 |= RF1_NEVER_BLOW;
    int other = place(2, here, 11, 11);
    EXPECT_FALSE(monster_melee_monster(other, pet));
}

} // namespace
