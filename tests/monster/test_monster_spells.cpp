// Monster spells: whether a monster casts and what it picks from where it
// stands, failure, interception and anti-magic; the spells themselves on the
// player and on the caster; and the curse of a worn item.
#include "magic/project_hit_fixture.h"

#include "core/intern.h"
#include "core/rand.h"
#include "monster/monster_spells.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/tval.h"
#include "player/skills.h"
#include "world/level_util.h"
#include "world/los.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

constexpr int KOBOLD = 2;
constexpr int LICH = 3;

class MonsterSpells : public ProjectHitTest {
protected:
    player_type *bob = nullptr;
    int m = 0;

    void SetUp() override
    {
        ProjectHitTest::SetUp();
        race(KOBOLD, "kobold", 100);
        bob = character("Bob", 10, 20);
        m = monster(KOBOLD, 10, 25);
        monster_list[m].target_distance = 5;
        monster_list[m].base_speed = 110;
        Rand_value = 777;
    }

    // The race casts these spells at every chance.
    void spells(std::initializer_list<int> list, uint32_t flags2 = 0)
    {
        monster_race_type &r = r_info[KOBOLD];
        r.flags4 = r.flags5 = r.flags6 = 0;
        for (int n : list) {
            uint32_t bit = 1u << ((n - MONSTER_SPELL_FIRST) % 32);
            (n < 128 ? r.flags4 : n < 160 ? r.flags5 : r.flags6) |= bit;
        }
        r.flags2 = flags2;
        r.freq_innate = r.freq_spell = 100;
    }

    void heal_bob()
    {
        bob->chp = bob->mhp;
        bob->death = 0;
        bob->attacker[0] = '\0';
    }

    // Casts tried n times, Bob healed before each: how many spent the turn.
    int casts(int n)
    {
        int spent = 0;
        for (int k = 0; k < n; k++) {
            heal_bob();
            spent += monster_cast_spell(1, m);
        }
        return spent;
    }

    static int count(const packet_capture &cap, const std::string &text)
    {
        std::vector<std::string> said = messages_of(cap.bytes());
        return (int)std::count(said.begin(), said.end(), text);
    }
};

TEST_F(MonsterSpells, FrequencyOwnerAndConfusion)
{
    spells({MS_MOAN}, RF2_STUPID);
    EXPECT_EQ(casts(100), 100);
    r_info[KOBOLD].freq_innate = r_info[KOBOLD].freq_spell = 50;
    int half = casts(400);
    EXPECT_GT(half, 160);
    EXPECT_LT(half, 240);

    r_info[KOBOLD].freq_innate = r_info[KOBOLD].freq_spell = 100;
    monster_list[m].owner = bob->id;
    EXPECT_EQ(casts(20), 0);
    monster_list[m].owner = 0;
    monster_list[m].confusion = 5;
    EXPECT_EQ(casts(20), 0);
    monster_list[m].confusion = 0;
    // A player on his way to another level, or already dead, is spared.
    bob->new_level_flag = 1;
    EXPECT_FALSE(monster_cast_spell(1, m));
    bob->new_level_flag = 0;
    EXPECT_FALSE(monster_cast_spell(1, 0));
    EXPECT_FALSE(monster_cast_spell(99, m));
}

TEST_F(MonsterSpells, FarAwayOnlySelfSpellsAndOnlyInSight)
{
    monster_type *mm = &monster_list[m];
    cave[10][25].occupant = 0;
    mm->mx = 45;
    cave[10][45].occupant = (int16_t)m;
    mm->target_distance = 25;
    ASSERT_TRUE(has_line_of_sight(&here, 10, 20, 10, 45));
    spells({MS_BO_FIRE, MS_BR_FIRE, MS_HASTE}, RF2_STUPID);
    mm->speed = 110;
    EXPECT_TRUE(monster_cast_spell(1, m));
    EXPECT_EQ(mm->speed, 120);
    EXPECT_EQ(bob->chp, bob->mhp);
    EXPECT_STREQ(bob->attacker, "");

    // Nothing of use from afar: no cast at all.
    spells({MS_BO_FIRE, MS_BR_FIRE}, RF2_STUPID);
    EXPECT_EQ(casts(20), 0);

    // Out of sight, not even the haste.
    spells({MS_HASTE}, RF2_STUPID);
    draw({"#"}, 10, 30);
    EXPECT_EQ(casts(20), 0);
}

TEST_F(MonsterSpells, BehindACornerABallAtAGridNearThePlayerNeverABolt)
{
    // Bob at (10, 20) in a corridor running east; the kobold round the
    // corner at (14, 22), out of a straight shot.
    draw({"#########", "#.......#", "####.####", "####.####", "####.####", "####.####",
          "#########"},
         9, 16);
    monster_type *mm = &monster_list[m];
    cave[10][25].occupant = 0;
    mm->my = 14;
    mm->mx = 20;
    cave[14][20].occupant = (int16_t)m;
    bob->py = 10;
    bob->px = 18;
    cave[10][20].occupant = 0;
    cave[10][18].occupant = -1;
    ASSERT_FALSE(path_reaches(&here, 14, 20, 10, 18));

    spells({MS_BO_FIRE, MS_BA_FIRE}, RF2_STUPID);
    int spent = 0, balls = 0;
    for (int k = 0; k < 60; k++) {
        heal_bob();
        if (!monster_cast_spell(1, m))
            continue;
        spent++;
        balls += std::string(bob->attacker) == "the kobold casts a fire ball of";
        EXPECT_STRNE(bob->attacker, "the kobold casts a fire bolt of");
    }
    // Half the tries it holds back; every cast is the ball, and it reaches.
    EXPECT_GT(spent, 15);
    EXPECT_LT(spent, 45);
    EXPECT_EQ(balls, spent);

    // A bolt alone has nothing to cast round a corner.
    spells({MS_BO_FIRE}, RF2_STUPID);
    EXPECT_EQ(casts(30), 0);
}

TEST_F(MonsterSpells, ABoltNeedsAClearStraightLine)
{
    spells({MS_BO_FIRE});
    // Another monster between them: the bolt is not even tried.
    monster(KOBOLD, 10, 23);
    EXPECT_EQ(casts(20), 0);
}

TEST_F(MonsterSpells, DesperationKeepsOnlyTheSaferSpells)
{
    spells({MS_BO_FIRE}, RF2_SMART);
    monster_type *mm = &monster_list[m];
    mm->hp = mm->max_hp;
    int healthy = casts(200);
    mm->hp = mm->max_hp / 20;
    int desperate = casts(200);
    // A healthy caster attacks 85 % of the time; a desperate one half as
    // often, since the bolt is not among what it keeps.
    EXPECT_GT(healthy, 150);
    EXPECT_LT(desperate, 110);
    EXPECT_GT(desperate, 60);
}

TEST_F(MonsterSpells, FailureByLevelAndStunButNeverForTheStupidOrInnate)
{
    packet_capture cap;
    monster_type *mm = &monster_list[m];
    mm->stun = 60;
    // A level-100 caster fails only by its stun: 40 %.
    spells({MS_MISSILE, MS_BLIND}, RF2_SMART);
    r_info[KOBOLD].flags2 = 0;
    int tries = 400;
    bob->resist_blind = 1;
    casts(tries);
    int failed = count(cap, "The kobold tries to cast a spell, but fails.");
    EXPECT_GE(failed, tries * 35 / 100);
    EXPECT_LE(failed, tries * 50 / 100);

    // A breath is never failed; a stupid caster never fails.
    cap.clear();
    spells({MS_ARROW_2});
    casts(100);
    spells({MS_MISSILE}, RF2_STUPID);
    casts(100);
    EXPECT_EQ(count(cap, "The kobold tries to cast a spell, but fails."), 0);
}

TEST_F(MonsterSpells, AnInterceptedSpellSpendsTheTurnButAnInnateOneGoesThrough)
{
    // Ann beside the kobold masters interception: capped at 80 %, three
    // quarters of it against a spell.
    player_type *ann = character("Ann", 11, 25);
    ann->s_info[SKILL_INTERCEPT].value = 50000;
    spells({MS_BO_FIRE});
    packet_capture cap;
    int spent = casts(200);
    int stopped = count(cap, "\xffoYou intercept the kobold's attempt to cast!");
    EXPECT_GT(stopped, 80);
    EXPECT_LT(stopped, 150);
    EXPECT_GT(spent, stopped);

    // A breath is never intercepted; a volley of arrows may be.
    cap.clear();
    spells({MS_BR_FIRE});
    casts(50);
    EXPECT_EQ(count(cap, "\xffoYou intercept the kobold's attempt to cast!"), 0);
    spells({MS_ARROW_1}, RF2_STUPID);
    casts(50);
    EXPECT_GT(count(cap, "\xffoYou intercept the kobold's attempt to fire!"), 20);
}

TEST_F(MonsterSpells, AnAntiMagicFieldDisruptsButTheTurnIsSpent)
{
    spells({MS_BO_FIRE}, RF2_STUPID);
    bob->antimagic = 100;      // counts as 75
    bob->antimagic_dis = 5;
    packet_capture cap;
    EXPECT_EQ(casts(100), 100);
    int disrupted = count(cap, "\xffoYour anti-magic field disrupts the kobold's attempts.");
    EXPECT_GT(disrupted, 60);
    EXPECT_LT(disrupted, 90);

    // Out of its radius the field does nothing; another player's counts half.
    bob->antimagic_dis = 4;
    cap.clear();
    casts(50);
    EXPECT_EQ(count(cap, "\xffoYour anti-magic field disrupts the kobold's attempts."), 0);
    player_type *ann = character("Ann", 10, 24);
    ann->antimagic = 100;
    ann->antimagic_dis = 3;
    cap.clear();
    casts(200);
    int by_ann = count(cap, "\xffoYour anti-magic field disrupts the kobold's attempts.");
    EXPECT_GT(by_ann, 50);
    EXPECT_LT(by_ann, 100);
    EXPECT_EQ(count(cap, "Ann's anti-magic field disrupts the kobold's attempts."), by_ann);

    // HAND_DOOM is not guarded: the field lets it through.
    cap.clear();
    spells({MS_HAND_DOOM}, RF2_STUPID);
    bob->antimagic_dis = 5;
    casts(20);
    EXPECT_EQ(count(cap, "\xffoYour anti-magic field disrupts the kobold's attempts."), 0);
    EXPECT_EQ(count(cap, "The kobold invokes the Hand of Doom!"), 20);
}

TEST_F(MonsterSpells, BreathsTakeTheirDamageFromHitPointsUpToTheCap)
{
    spells({MS_BR_ELEC}, RF2_STUPID);
    bob->mhp = 5000;
    struct row {
        int hp, lost;
    };
    for (const row &r : {row{3000, 1000}, row{9000, 1200}, row{30, 10}}) {
        monster_list[m].hp = monster_list[m].max_hp = r.hp;
        heal_bob();
        ASSERT_TRUE(monster_cast_spell(1, m));
        EXPECT_EQ(bob->mhp - bob->chp, r.lost) << r.hp;
        EXPECT_STREQ(bob->attacker, "the kobold breathes lightning for");
    }
    // The breath of mana ends its text without "for".
    spells({MS_BR_MANA}, RF2_STUPID);
    monster_list[m].hp = monster_list[m].max_hp = 3000;
    heal_bob();
    ASSERT_TRUE(monster_cast_spell(1, m));
    EXPECT_STREQ(bob->attacker, "the kobold breathes magical energy");
    EXPECT_EQ(bob->mhp - bob->chp, 250);
}

TEST_F(MonsterSpells, ABlindPlayerHearsTheCasterAndTheAttackerTextIsCut)
{
    spells({MS_BA_WATE}, RF2_STUPID);
    bob->blind = 10;
    bob->mon_vis[m] = 0;
    packet_capture cap;
    ASSERT_TRUE(monster_cast_spell(1, m));
    std::vector<std::string> said = messages_of(cap.bytes());
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[0], "Something mumbles.");
    EXPECT_EQ(said[1], "It gestures fluidly.");
    EXPECT_STREQ(bob->attacker, "You are engulfed in a whirlpool for");
    EXPECT_LT(bob->chp, bob->mhp);
    bob->blind = 0;
    bob->mon_vis[m] = 1;

    // A name that fills the buffer is cut with the text, never beyond it.
    std::string longname(70, 'x');
    race(LICH, (longname + "%s%n").c_str(), 100);
    int lich = monster(LICH, 10, 24);
    r_info[LICH].flags4 = 1u << (MS_BR_FIRE - MONSTER_SPELL_FIRST);
    r_info[LICH].flags2 = RF2_STUPID;
    r_info[LICH].freq_innate = r_info[LICH].freq_spell = 100;
    monster_list[lich].target_distance = 4;
    heal_bob();
    ASSERT_TRUE(monster_cast_spell(1, lich));
    EXPECT_EQ(std::strlen(bob->attacker), sizeof bob->attacker - 1);
    EXPECT_EQ(std::string(bob->attacker), ("the " + longname + "%s%n breathes fire for").substr(0, 79));
}

TEST_F(MonsterSpells, ArrowsStopOnceThePlayerDies)
{
    spells({MS_ARROW_1}, RF2_STUPID);   // level 100: 6 shots
    packet_capture cap;
    heal_bob();
    bob->mhp = bob->chp = 30000;
    ASSERT_TRUE(monster_cast_spell(1, m));
    int shots = 0;
    for (const std::string &s : messages_of(cap.bytes()))
        shots += s.rfind("the kobold fires an arrow for ", 0) == 0;
    EXPECT_EQ(shots, 6);

    cap.clear();
    bob->chp = 1;
    ASSERT_TRUE(monster_cast_spell(1, m));
    shots = 0;
    for (const std::string &s : messages_of(cap.bytes()))
        shots += s.rfind("the kobold fires an arrow for ", 0) == 0;
    EXPECT_EQ(shots, 1);
    EXPECT_TRUE(bob->death);
    EXPECT_EQ(r_info[KOBOLD].kills, 1);
}

TEST_F(MonsterSpells, HasteHealAndLore)
{
    monster_type *mm = &monster_list[m];
    spells({MS_HASTE}, RF2_STUPID);
    struct row {
        int speed, after;
    };
    for (const row &r : {row{125, 127}, row{130, 130}, row{100, 110}}) {
        mm->speed = (uint8_t)r.speed;
        ASSERT_TRUE(monster_cast_spell(1, m));
        EXPECT_EQ(mm->speed, r.after);
    }
    EXPECT_TRUE(r_info[KOBOLD].known_flags6 & 1u);
    EXPECT_EQ(r_info[KOBOLD].spell_casts, 3);

    // Unseen, the haste is silent.
    bob->mon_vis[m] = 0;
    mm->speed = 110;
    packet_capture cap;
    ASSERT_TRUE(monster_cast_spell(1, m));
    EXPECT_EQ(mm->speed, 120);
    EXPECT_TRUE(messages_of(cap.bytes()).empty());
    EXPECT_EQ(r_info[KOBOLD].spell_casts, 3);
    bob->mon_vis[m] = 1;

    // A level-20 healer clears a stun of 10 and leaves 10 of 50.
    race(KOBOLD, "kobold", 20);
    spells({MS_HEAL}, RF2_STUPID);
    mm->hp = 5;
    mm->max_hp = 1000;
    mm->stun = 10;
    mm->fear = 3;
    cap.clear();
    ASSERT_TRUE(monster_cast_spell(1, m));
    EXPECT_EQ(mm->stun, 0);
    EXPECT_EQ(mm->hp, 125);
    EXPECT_EQ(mm->fear, 0);
    EXPECT_EQ(messages_of(cap.bytes()),
              (std::vector<std::string>{"The kobold concentrates on its wounds.",
                                        "The kobold no longer looks stunned!",
                                        "The kobold looks healthier.",
                                        "The kobold recovers its courage."}));
    mm->stun = 50;
    ASSERT_TRUE(monster_cast_spell(1, m));
    EXPECT_EQ(mm->stun, 10);
}

TEST_F(MonsterSpells, HandOfDoomBypassesInvulnerabilityForOneCall)
{
    spells({MS_HAND_DOOM}, RF2_STUPID);
    bob->invuln = 100;
    bob->mhp = 100;
    for (int k = 0; k < 30; k++) {
        heal_bob();
        ASSERT_TRUE(monster_cast_spell(1, m));
        EXPECT_GE(bob->mhp - bob->chp, 66);
        EXPECT_LE(bob->mhp - bob->chp, 90);
        EXPECT_EQ(bypass_invuln, 0);
    }
    // Any other hit finds him invulnerable again.
    heal_bob();
    take_hit(1, 50, "a test", 0);
    EXPECT_EQ(bob->chp, 100);
}

TEST_F(MonsterSpells, BlindSetsTheCounterAndTheSaveResists)
{
    spells({MS_BLIND}, RF2_STUPID);
    bob->blind = 40;
    ASSERT_TRUE(monster_cast_spell(1, m));
    EXPECT_GE(bob->blind, 12);
    EXPECT_LE(bob->blind, 15);

    bob->blind = 0;
    bob->skill_sav = 100;
    packet_capture cap;
    ASSERT_TRUE(monster_cast_spell(1, m));
    EXPECT_EQ(bob->blind, 0);
    EXPECT_EQ(messages_of(cap.bytes()),
              (std::vector<std::string>{"The kobold casts a spell, burning your eyes!",
                                        "You resist the effects!"}));
}

TEST_F(MonsterSpells, TeleportToIgnoresEveryShieldOnlyForTheBorderGuard)
{
    spells({MS_TELE_TO}, RF2_STUPID);
    bob->no_tele = 1;
    packet_capture cap;
    ASSERT_TRUE(monster_cast_spell(1, m));
    EXPECT_EQ(count(cap, "The kobold commands you to return, but you don't care."), 1);
    EXPECT_EQ(bob->px, 20);

    // The border guard passes the spell's own tests (the teleport itself
    // still yields to what holds a player in place).
    race(KOBOLD, "Zu-Aon, The Cosmic Border Guard", 100);
    r_info[KOBOLD].flags1 |= RF1_UNIQUE;
    spells({MS_TELE_TO}, RF2_STUPID);
    bob->no_tele = 0;
    bob->res_tele = 1;
    bob->skill_sav = 150;
    cap.clear();
    ASSERT_TRUE(monster_cast_spell(1, m));
    EXPECT_EQ(count(cap, "Zu-Aon, The Cosmic Border Guard commands you to return."), 1);
    EXPECT_LE(approx_distance(bob->py, bob->px, 10, 25), 2);
}

TEST_F(MonsterSpells, SummonsOfTheWraithTryTheSecondBatch)
{
    // Only greater undead exist: the unique wraiths' batch finds none, the
    // second batch brings liches.
    race(LICH, "lich", 1, 'L');
    r_info[LICH].rarity = 1;
    build_alloc();
    spells({MS_S_WRAITH}, RF2_STUPID);
    monster_list[m].clone_summon = 4;
    packet_capture cap;
    int spent = 0;
    for (int k = 0; k < 20 && !spent; k++)
        spent = monster_cast_spell(1, m);
    ASSERT_TRUE(spent);
    int liches = 0;
    for (int i = 1; i < m_max; i++)
        liches += monster_list[i].r_idx == LICH;
    EXPECT_GT(liches, 0);
    EXPECT_EQ(monster_list[m].clone_summon, 5);
    EXPECT_EQ(count(cap, "The kobold magically summons mighty undead opponents!"), 1);
}

TEST_F(MonsterSpells, CurseRandomEquipment)
{
    int ring = add_kind("Ring", TV_RING, 1);
    int relic = add_kind("Relic", TV_AMULET, 1, TR3_BLESSED);
    for (int slot = INVEN_WIELD; slot < INVEN_WIELD + 12; slot++) {
        prepare_object(&bob->inventory[slot], ring);
        bob->inventory[slot].note = (uint16_t)intern_string("uncursed");
    }
    packet_capture cap;
    curse_random_equipment(1, 100);
    int cursed = 0;
    for (int slot = INVEN_WIELD; slot < INVEN_WIELD + 12; slot++)
        if (bob->inventory[slot].ident & IDENT_CURSED) {
            cursed++;
            EXPECT_EQ(bob->inventory[slot].note, 0);
        }
    EXPECT_EQ(cursed, 1);
    EXPECT_EQ(count(cap, "There is a malignant black aura surrounding you..."), 1);

    // A blessed item mostly resists a weak curse; chance 0 does nothing.
    for (int slot = INVEN_WIELD; slot < INVEN_WIELD + 12; slot++)
        prepare_object(&bob->inventory[slot], relic);
    cap.clear();
    for (int k = 0; k < 200; k++)
        curse_random_equipment(1, 50);
    int resisted = 0;
    for (const std::string &said : messages_of(cap.bytes()))
        resisted += said.rfind("Your ", 0) == 0 && said.find(" Amulet") != std::string::npos &&
                    said.size() > 17 && said.substr(said.size() - 17) == " resists cursing!";
    EXPECT_GT(resisted, 60);
    for (int slot = INVEN_WIELD; slot < INVEN_WIELD + 12; slot++)
        bob->inventory[slot].ident = 0;
    curse_random_equipment(1, 0);
    for (int slot = INVEN_WIELD; slot < INVEN_WIELD + 12; slot++)
        EXPECT_FALSE(bob->inventory[slot].ident & IDENT_CURSED);
    curse_random_equipment(99, 100);
}

} // namespace
