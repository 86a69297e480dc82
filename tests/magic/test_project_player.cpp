// Projections on players: every damaging type with its resistances, its
// messages for a seen and an unseen source and its after-effects; scaling;
// the helping types; ghosts and administrators; and the rules between
// players.
#include "project_hit_fixture.h"

#include "player/hostility.h"
#include "player/skills.h"

#include <functional>

namespace {

// The race slot that SetUp fills and that monster() is given; the unique flag is later set on this
// same r_info entry.
constexpr int KOBOLD = 2;

// Bob is the first character made and so player 1, standing at row 10, column 20 with 1000 hit
// points. The tests state positions and losses in these numbers, so a change to them here changes
// what nearly all of the checks below mean.
class project_player : public ProjectHitTest {
protected:
    player_type *bob = nullptr;
    void SetUp() override
    {
        ProjectHitTest::SetUp();
        race(KOBOLD, "kobold", 1);
        bob = character("Bob", 10, 20);
    }
    // Blasts between players can add hostility entries even where the test made none itself, so
    // the list of every player is released, and this comes before the base class takes its own
    // state down.
    void TearDown() override
    {
        for (int i = 1; i <= NumPlayers; i++)
            free_hostile_list(&Players_real[i]->hostile);
        ProjectHitTest::TearDown();
    }
    // A blast on Bob's grid from a caster that is no creature.
    bool strike(int dam, int typ, int who = PROJECTOR_UNUSUAL, int rad = 0)
    {
        // The blast is aimed at wherever Bob stands now, not at his starting grid, so it still
        // reaches him after a teleport. At the centre he takes the damage undivided, whatever the
        // radius.
        return project(who, rad, &here, bob->py, bob->px, dam, typ, PROJECT_KILL | PROJECT_JUMP, "");
    }
    // Counts from 1000, not from mhp. It is right only if chp was 1000 before the blasts being
    // measured, so tests that change his hit points must restore that or compare chp directly.
    int lost() const { return 1000 - bob->chp; }
};

// One row: the blast, what protects Bob from it, and what must hold afterwards. Equal bounds mean
// a fixed loss; bounds that differ, such as 10 to 17 for resisted light, leave room for a
// reduction that varies with the random draws.
struct damage_case {
    const char *name;
    int typ;
    std::function<void(player_type *)> give;   // the resistance, or nothing
    int lost_min, lost_max;                     // of 30 damage
    const char *word;                           // the unseen message's word
    std::function<bool(const player_type *)> after;
};

// Accepts any player, for rows that check damage and message but make no claim about
// after-effects.
bool nothing_after(const player_type *) { return true; }

TEST_F(project_player, EachDamagingTypeWithItsResistanceAndAfterEffects)
{
    auto none = [](player_type *) {};
    // With 30 damage the factors can be read from the rows: resisted poison leaves a third, 10,
    // and both resistances leave a third of that, rounded up to 4. Plasma leaves one fifth, 6,
    // under fire immunity and three fifths, 18, under resistance. Sensitivity doubles a holy orb
    // to 60. Rows with a resistance often check also that the after-effect is gone, not merely the
    // damage reduced.
    const damage_case cases[] = {
        {"lightning", GF_ELEC, none, 30, 30, "lightning", nothing_after},
        {"lightning, immune", GF_ELEC, [](player_type *p) { p->immune_elec = 1; }, 0, 0, "lightning", nothing_after},
        {"poison", GF_POIS, none, 30, 30, "poison", [](const player_type *p) { return p->poisoned >= 10; }},
        {"poison, resisted", GF_POIS, [](player_type *p) { p->resist_pois = 1; }, 10, 10, "poison",
         [](const player_type *p) { return p->poisoned == 0; }},
        {"poison, both resistances", GF_POIS, [](player_type *p) { p->resist_pois = p->oppose_pois = 1; }, 4, 4,
         "poison", nothing_after},
        {"poison, immune", GF_POIS, [](player_type *p) { p->immune_poison = 1; }, 0, 0, "poison",
         [](const player_type *p) { return p->poisoned == 0; }},
        {"acid", GF_ACID, none, 30, 30, "acid", nothing_after},
        {"cold", GF_COLD, none, 30, 30, "cold", nothing_after},
        {"fire", GF_FIRE, none, 30, 30, "fire", nothing_after},
        {"ice", GF_ICE, none, 30, 30, "something sharp",
         [](const player_type *p) { return p->cut >= 5 && p->stun >= 1; }},
        {"missiles under biofeedback", GF_MISSILE, [](player_type *p) { p->biofeedback = 5; }, 15, 15, "something",
         nothing_after},
        {"arrows", GF_ARROW, none, 30, 30, "something sharp", nothing_after},
        {"plasma, fire-immune", GF_PLASMA, [](player_type *p) { p->immune_fire = 1; }, 6, 6, "something hot",
         [](const player_type *p) { return p->stun >= 1; }},
        {"plasma, fire-resisting", GF_PLASMA, [](player_type *p) { p->resist_fire = 1; }, 18, 18, "something hot",
         nothing_after},
        {"holy orb on the good-sensitive", GF_HOLY_ORB, [](player_type *p) { p->sensible_good = 1; }, 60, 60,
         "something", nothing_after},
        {"holy orb on a priest", GF_HOLY_ORB, [](player_type *p) { p->pclass = CLASS_PRIEST; }, 0, 0, "something",
         nothing_after},
        {"water", GF_WATER, none, 30, 30, "something",
         [](const player_type *p) { return p->stun >= 1 && p->confused >= 6; }},
        {"water, resisted", GF_WATER, [](player_type *p) { p->resist_water = 1; }, 10, 10, "something",
         [](const player_type *p) { return p->stun == 0 && p->confused == 0; }},
        {"water, immune", GF_WATER, [](player_type *p) { p->immune_water = 1; }, 0, 0, "something", nothing_after},
        {"light", GF_LITE, none, 30, 30, "something", [](const player_type *p) { return p->blind >= 3; }},
        {"light, resisted", GF_LITE, [](player_type *p) { p->resist_lite = 1; }, 10, 17, "something",
         [](const player_type *p) { return p->blind == 0; }},
        {"light, sensitive", GF_LITE, [](player_type *p) { p->sensible_lite = 1; }, 60, 60, "something",
         nothing_after},
        {"darkness, resisted", GF_DARK, [](player_type *p) { p->resist_dark = 1; }, 10, 17, "something",
         [](const player_type *p) { return p->blind == 0; }},
        {"shards", GF_SHARDS, none, 30, 30, "something sharp", [](const player_type *p) { return p->cut == 30; }},
        {"shards without cuts", GF_SHARDS, [](player_type *p) { p->no_cut = 1; }, 30, 30, "something sharp",
         [](const player_type *p) { return p->cut == 0; }},
        {"sound", GF_SOUND, none, 30, 30, "something", [](const player_type *p) { return p->stun >= 1; }},
        {"sound, resisted", GF_SOUND, [](player_type *p) { p->resist_sound = 1; }, 12, 21, "something",
         [](const player_type *p) { return p->stun == 0; }},
        {"confusion", GF_CONFUSION, none, 30, 30, "something", [](const player_type *p) { return p->confused >= 11; }},
        {"confusion, resisted", GF_CONFUSION, [](player_type *p) { p->resist_conf = 1; }, 12, 21, "something",
         [](const player_type *p) { return p->confused == 0; }},
        {"force", GF_FORCE, none, 30, 30, "something", [](const player_type *p) { return p->stun >= 1; }},
        {"inertia", GF_INERTIA, none, 30, 30, "something strange", [](const player_type *p) { return p->slow >= 4; }},
        {"mana, resisted", GF_MANA, [](player_type *p) { p->resist_mana = 1; }, 15, 25, "something", nothing_after},
        {"meteor", GF_METEOR, none, 30, 30, "something", nothing_after},
        {"chaos, resisted", GF_CHAOS, [](player_type *p) { p->resist_chaos = 1; }, 15, 25, "something strange",
         [](const player_type *p) { return p->image == 0; }},
        {"nether, immune", GF_NETHER, [](player_type *p) { p->immune_neth = 1; }, 0, 0, "something strange",
         nothing_after},
        {"nether, resisted", GF_NETHER, [](player_type *p) { p->resist_neth = 1; }, 15, 25, "something strange",
         nothing_after},
        {"disenchantment, resisted", GF_DISENCHANT, [](player_type *p) { p->resist_disen = 1; }, 15, 25,
         "something strange", nothing_after},
        {"nexus, resisted", GF_NEXUS, [](player_type *p) { p->resist_nexus = 1; }, 15, 25, "something strange",
         [](const player_type *p) { return p->py == 10 && p->px == 20; }},
        {"gravity, floating", GF_GRAVITY, [](player_type *p) { p->feather_fall = 1; }, 15, 25, "something strange",
         [](const player_type *p) { return p->slow >= 3; }},
        {"holy fire, fire-immune", GF_HOLY_FIRE, [](player_type *p) { p->immune_fire = 1; }, 15, 15, "something",
         nothing_after},
        {"holy fire, fire-resisting", GF_HOLY_FIRE, [](player_type *p) { p->resist_fire = 1; }, 24, 24, "something",
         nothing_after},
        {"disintegration", GF_DISINTEGRATE, none, 30, 30, "pure energy", nothing_after},
        {"hell fire, good-sensitive", GF_HELL_FIRE, [](player_type *p) { p->sensible_good = 1; }, 22, 22, "something",
         nothing_after},
        {"rocket", GF_ROCKET, none, 30, 30, "explosion", [](const player_type *p) { return p->cut == 15; }},
        {"radiation, poison-immune", GF_NUKE, [](player_type *p) { p->immune_poison = 1; }, 0, 0, "radiation",
         nothing_after},
        {"radiation, poison-resisting", GF_NUKE, [](player_type *p) { p->resist_pois = 1; }, 12, 12, "radiation",
         [](const player_type *p) { return p->poisoned == 0; }},
        {"mind blast", GF_PSI, none, 30, 30, "mind", [](const player_type *p) { return p->confused >= 10; }},
    };
    for (const damage_case &k : cases) {
        SCOPED_TRACE(k.name);
        // The reset must come before give(), which sets just the row's own protection; a
        // resistance left from the row before would falsify this one.
        again();
        // With no saving skill Bob cannot save against the effects, so rows such as the mind blast
        // can demand their after-effect on every run.
        bob->skill_sav = 0;
        k.give(bob);
        packet_capture cap;
        // The blast reports true even in the immune rows, where the loss is 0: an unhurt player
        // has still been struck.
        EXPECT_TRUE(strike(30, k.typ));
        EXPECT_GE(lost(), k.lost_min);
        EXPECT_LE(lost(), k.lost_max);
        // The amount is taken from the loss just measured, so the message must tell the true
        // damage even in rows where the loss varies.
        std::string amount = "\xffo" + std::to_string(lost()) + " \xffwdamage!";
        std::string word = k.word;
        // Explosions and mental blasts have sentences of their own; the word in such a row serves
        // as a marker to pick the sentence. The other words are put into the common text as they
        // stand.
        std::string text = word == "explosion" ? "There is an explosion around you of " + amount
                           : word == "mind"    ? "Your mind is hit by mental energy for " + amount
                                               : "You are hit by " + word + " for " + amount;
        EXPECT_TRUE(said(cap, text)) << cap.bytes();
        EXPECT_TRUE(k.after(bob));
        // The mark is set by being struck, not by losing hit points, so it must be nonzero in the
        // rows with 0 damage too.
        EXPECT_NE(bob->hit_by_projection, 0u);
    }
}

TEST_F(project_player, ASeenMonsterIsNamedByTheAttackerTextAndAUniqueInLilac)
{
    int m = monster(KOBOLD, 10, 25);
    packet_capture cap;
    project(m, 0, &here, 10, 20, 30, GF_FIRE, PROJECT_KILL | PROJECT_JUMP, "The kobold breathes fire for");
    EXPECT_TRUE(said(cap, "The kobold breathes fire for \xffo30 \xffwdamage!")) << cap.bytes();

    // The flag is set on the race while the monster already stands on the level, and the next
    // blast changes colour from 'o' to 'L'. The race is thus consulted when the message is made,
    // not when the monster is placed.
    r_info[KOBOLD].flags1 |= RF1_UNIQUE;
    cap.clear();
    project(m, 0, &here, 10, 20, 30, GF_FIRE, PROJECT_KILL | PROJECT_JUMP, "Grip breathes fire for");
    EXPECT_TRUE(said(cap, "Grip breathes fire for \xffL30 \xffwdamage!")) << cap.bytes();

    // Blind, he reads the unseen text; an attacker text is never a format.
    bob->blind = 5;
    cap.clear();
    project(m, 0, &here, 10, 20, 30, GF_FIRE, PROJECT_KILL | PROJECT_JUMP, "Grip breathes fire for");
    // Blindness swaps the sentence but not the colour: the unique's lilac 'L' remains although the
    // source is no longer named.
    EXPECT_TRUE(said(cap, "You are hit by fire for \xffL30 \xffwdamage!")) << cap.bytes();
    bob->blind = 0;
    cap.clear();
    // The percent signs must come out unchanged. Used as a format, the text would call for
    // arguments that nobody passes.
    project(m, 0, &here, 10, 20, 30, GF_FIRE, PROJECT_KILL | PROJECT_JUMP, "%s%n%s for");
    EXPECT_TRUE(said(cap, "%s%n%s for \xffL30 \xffwdamage!")) << cap.bytes();
}

TEST_F(project_player, DamageFallsWithTheDistanceAndStopsAt1600)
{
    // Cal stands two columns from Bob and within the radius of 3. The damage is divided by the
    // distance plus one, so he loses 90 / 3 = 30 while Bob at the centre loses the full 90.
    player_type *cal = character("Cal", 10, 22);
    project(PROJECTOR_UNUSUAL, 3, &here, 10, 20, 90, GF_MISSILE, PROJECT_KILL | PROJECT_JUMP, "");
    EXPECT_EQ(lost(), 90);
    EXPECT_EQ(1000 - cal->chp, 30);

    // Both values are raised so that Bob outlives the blast: 5000 is cut to 1600 and leaves him
    // 28400.
    bob->mhp = bob->chp = 30000;
    strike(5000, GF_MISSILE);
    EXPECT_EQ(bob->chp, 30000 - 1600);
    // The least is 1.
    bob->chp = 1000;
    // The centre is now three columns from Bob. A damage of 2 shared over 3 + 1 is less than one
    // point, yet he must lose 1. His chp was put back to 1000 just before because lost() counts
    // from there.
    project(PROJECTOR_UNUSUAL, 3, &here, 10, 17, 2, GF_MISSILE, PROJECT_KILL | PROJECT_JUMP, "");
    EXPECT_EQ(lost(), 1);
}

// The effects of nexus and time depend on random draws, so the tests run over fixed seeds and
// count what was seen. Most of the thresholds ask merely that an outcome occurs, which lets the
// order of draws change without breaking the test.
TEST_F(project_player, NexusAndTimeByTheirDraws)
{
    int seen_teleport = 0, seen_scramble = 0, seen_resist = 0;
    for (uint32_t seed = 1; seed <= 60; seed++) {
        again();
        bob->skill_sav = 0;
        // Every stat gets a different value, 10, 11, 12 and so on, so that exchanging any two of
        // them shows in both places. With equal values a scramble could go unnoticed.
        for (int s = 0; s < STAT_COUNT; s++)
            bob->stat_max[s] = bob->stat_cur[s] = (int16_t)(10 + s);
        packet_capture cap;
        rand_seed_table(seed);
        {
            // The inner block ends the guard straight after the blast, so the seeded draws cover
            // the strike and nothing that follows it.
            rand_quick_guard g(seed);
            strike(30, GF_NEXUS);
        }
        bool moved = bob->py != 10 || bob->px != 20;
        bool scrambled = said(cap, "Your body starts to scramble...");
        if (moved)
            seen_teleport++;
        if (scrambled) {
            seen_scramble++;
            int changed = 0;
            for (int s = 0; s < STAT_COUNT; s++)
                if (bob->stat_max[s] != 10 + s) {
                    changed++;
                    // The current value must follow the maximum when stats change places; moving
                    // just one of the two arrays would leave a stat out of step with its own
                    // maximum.
                    EXPECT_EQ(bob->stat_cur[s], bob->stat_max[s]);
                }
            // A scramble swaps one pair, so exactly two stats differ from their starting values.
            EXPECT_EQ(changed, 2);
        }
        if (said(cap, "You resist the effects!"))
            seen_resist++;
    }
    EXPECT_GT(seen_teleport, 0);
    EXPECT_GT(seen_scramble, 0);
    // The saving skill is 0 in each round, so the message of a successful resistance must never
    // appear.
    EXPECT_EQ(seen_resist, 0);

    // Anchored, he resists every throw.
    for (uint32_t seed = 1; seed <= 30; seed++) {
        again();
        // no_tele stops the movement, and the check asks for the exact starting grid after each of
        // the 30 seeds. Nothing is claimed here about the stats.
        bob->no_tele = 1;
        bob->skill_sav = 0;
        rand_quick_guard g(seed);
        strike(30, GF_NEXUS);
        EXPECT_TRUE(bob->py == 10 && bob->px == 20);
    }

    int clocked = 0, weakened = 0;
    for (uint32_t seed = 1; seed <= 60; seed++) {
        again();
        // Both experience values are set, so a later exp below 100000 can come only from the blast
        // and not from a gap that was there before.
        bob->exp = bob->max_exp = 100000;
        packet_capture cap;
        rand_quick_guard g(seed);
        strike(30, GF_TIME);
        if (said(cap, "You feel life has clocked back.")) {
            clocked++;
            EXPECT_LT(bob->exp, 100000);
        }
        if (said(cap, "You're not as powerful as you used to be..."))
            weakened++;
    }
    EXPECT_GT(clocked, 10);
    EXPECT_GT(weakened, 0);
}

TEST_F(project_player, HelpingTypesWorkAtDamage0)
{
    project(PROJECTOR_UNUSUAL, 0, &here, 10, 20, 0, GF_RESFIRE_PLAYER, PROJECT_KILL | PROJECT_JUMP, "");
    // A damage of 0 does not cancel a helping type: it arrives as the least amount, 1, and gives
    // one turn of resistance.
    EXPECT_EQ(bob->oppose_fire, 1);
    bob->hero = 0;
    strike(20, GF_HERO_PLAYER);
    EXPECT_EQ(bob->hero, 20);
    bob->blind = bob->poisoned = 5;
    bob->black_breath = 1;
    // A cure of 2 at distance 1 arrives with 1: the ailments, not the Black Breath.
    project(PROJECTOR_UNUSUAL, 1, &here, 10, 19, 2, GF_CURE_PLAYER, PROJECT_KILL | PROJECT_JUMP, "");
    EXPECT_EQ(bob->blind, 0);
    EXPECT_EQ(bob->poisoned, 0);
    EXPECT_EQ(bob->black_breath, 1);
    packet_capture cap;
    // Radius 0 on Bob's own grid brings the full 2, enough to break the Black Breath. The capture
    // was opened after the weaker cure, so the message can come only from this one.
    strike(2, GF_CURE_PLAYER);
    EXPECT_EQ(bob->black_breath, 0);
    EXPECT_TRUE(said(cap, "The hold of the Black Breath on you is broken!"));
}

TEST_F(project_player, GhostsAndAdministratorsIgnoreMostHelp)
{
    bob->ghost = 1;
    bob->hero = 0;
    // The result is true although the ghost gains no heroism and is not marked as hit, so here the
    // return value does not prove an effect. Resistance to fire is an exception that reaches
    // ghosts.
    EXPECT_TRUE(strike(20, GF_HERO_PLAYER));
    EXPECT_EQ(bob->hero, 0);
    EXPECT_EQ(bob->hit_by_projection, 0u);
    EXPECT_TRUE(strike(20, GF_RESFIRE_PLAYER));
    EXPECT_EQ(bob->oppose_fire, 20);

    bob->ghost = 0;
    // The resistance just given to the ghost has to be cleared, or the check that the
    // administrator receives none would find the old 20.
    bob->oppose_fire = 0;
    bob->admin_dm = 1;
    strike(20, GF_RESFIRE_PLAYER);
    EXPECT_EQ(bob->oppose_fire, 0);
    // Harm still reaches an administrator.
    strike(20, GF_MISSILE);
    EXPECT_EQ(lost(), 20);
}

TEST_F(project_player, StoresAndOtherGridsAreLeftAlone)
{
    // A store number other than -1 puts Bob inside a store. He keeps his place on the map all the
    // while, so the projection has to test this itself and not rely on his position.
    bob->store_num = 2;
    EXPECT_FALSE(strike(30, GF_MISSILE));
    EXPECT_EQ(lost(), 0);
    bob->store_num = -1;
    // The blast lands one column beside Bob with radius 0, so it must miss him although he can be
    // hit again.
    EXPECT_FALSE(project(PROJECTOR_UNUSUAL, 0, &here, 10, 21, 30, GF_MISSILE, PROJECT_KILL | PROJECT_JUMP, ""));
    EXPECT_EQ(lost(), 0);
}

// The projection flies from the monster to Bob as a bolt, with PROJECT_STOP and without
// PROJECT_JUMP, unlike strike(). A bounce must leave Bob both unhurt and unmarked; without one he
// loses the full 10.
TEST_F(project_player, AReflectedBoltGoesBackAtTheMonster)
{
    bob->reflect = 1;
    int m = monster(KOBOLD, 10, 25, 500);
    int bounced = 0;
    for (uint32_t seed = 1; seed <= 60; seed++) {
        bob->chp = 1000;
        // Cleared in every round, because the branch for a bounce asserts that the mark is still 0
        // and would otherwise see the hit of an earlier round.
        bob->hit_by_projection = 0;
        packet_capture cap;
        rand_quick_guard g(seed);
        project(m, 0, &here, 10, 20, 10, GF_MISSILE, PROJECT_KILL | PROJECT_STOP, "The kobold fires a missile for");
        if (said(cap, "The attack bounces!")) {
            bounced++;
            EXPECT_EQ(lost(), 0);
            EXPECT_EQ(bob->hit_by_projection, 0u);
        } else {
            EXPECT_EQ(lost(), 10);
        }
    }
    EXPECT_GT(bounced, 25);
    // Checked once over all the rounds: somewhere the returned bolts must have hurt the monster,
    // which began with 500 hit points.
    EXPECT_LT(monster_list[m].hp, 500);
}

TEST_F(project_player, TheDodgeOfASkilledPlayer)
{
    bob->s_info[SKILL_DODGE].value = 50000;
    bob->dodge_level = 300;
    int dodged = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        bob->hit_by_projection = 0;
        packet_capture cap;
        rand_quick_guard g(seed);
        // Bob's hit points are not restored in this loop. Even if he dodged none of the 40 blasts
        // he would lose 240 and live, and only the dodges are counted.
        strike(6, GF_MISSILE);
        if (said(cap, "You dodge the projectile!"))
            dodged++;
    }
    EXPECT_GT(dodged, 30);
    // Hidden projections are never dodged.
    for (uint32_t seed = 1; seed <= 10; seed++) {
        bob->chp = 1000;
        bob->hit_by_projection = 0;
        rand_quick_guard g(seed);
        // The same skill and damage as before, with PROJECT_HIDE added. Here chp is reset in each
        // round because the check wants exactly 6 lost, never 0.
        project(PROJECTOR_UNUSUAL, 0, &here, 10, 20, 6, GF_MISSILE, PROJECT_KILL | PROJECT_JUMP | PROJECT_HIDE, "");
        EXPECT_EQ(lost(), 6);
    }
}

// Adds Ann as player 2, five columns from Bob, so -2 names her as the source. The rules between
// players start at 0, and tests that need 1 or 2 set them themselves.
class between_players : public project_player {
protected:
    player_type *ann = nullptr;
    void SetUp() override
    {
        project_player::SetUp();
        ann = character("Ann", 10, 15);
        cfg.use_pk_rules = 0;
    }
    // Ann's ball centred on Bob.
    bool cast(int dam, int typ, uint32_t extra = 0, int rad = 0)
    {
        // Lets Bob see player 2, so that she is a seen source to him and not an unseen one.
        bob->play_vis[2] = 1;
        return project(-2, rad, &here, 10, 20, dam, typ, PROJECT_KILL | PROJECT_JUMP | extra,
                       "Ann fires a bolt for");
    }
    // Puts the target's id at the head of one player's list. This works one way only: hostile(2,
    // 1) makes Ann hostile to Bob and leaves Bob's own list alone, so mutual hostility takes two
    // calls.
    void hostile(int from, int to)
    {
        hostile_type *node = new hostile_type{Players_real[to]->id, Players_real[from]->hostile};
        Players_real[from]->hostile = node;
    }
};

TEST_F(between_players, TheCasterIsStruckByHisOwnBlastOnlyWhenItSaysSo)
{
    // The ball of radius 2 is centred on Ann herself, too far from Bob to reach him. Without
    // PROJECT_HITS_CASTER she loses nothing; with it she takes the full 30, not the third that
    // applies between players.
    project(-2, 2, &here, 10, 15, 30, GF_MISSILE, PROJECT_KILL | PROJECT_JUMP, "");
    EXPECT_EQ(ann->chp, 1000);
    packet_capture cap;
    project(-2, 2, &here, 10, 15, 30, GF_MISSILE, PROJECT_KILL | PROJECT_JUMP | PROJECT_HITS_CASTER, "x");
    EXPECT_EQ(ann->chp, 970);
    EXPECT_TRUE(said(cap, "x \xffo30 \xffwdamage!")) << cap.bytes();
}

TEST_F(between_players, HarmNeedsHostilityAndFallsToAThird)
{
    // Neither hostile: nothing.
    EXPECT_FALSE(cast(30, GF_MISSILE));
    EXPECT_EQ(lost(), 0);

    // Ann hostile: Bob turns hostile himself and takes a third; Ann reads
    // what her bolt did.
    hostile(2, 1);
    packet_capture cap;
    EXPECT_TRUE(cast(30, GF_MISSILE));
    EXPECT_EQ(lost(), 10);
    // Nobody called hostile(1, 2), so this entry was made by the blast itself.
    EXPECT_TRUE(is_hostile_to(1, 2));
    EXPECT_TRUE(said(cap, "Bob is hit for \xffy" "10 \xffwdamage.")) << cap.bytes();
    // The name is recorded with the hit, although Bob lost just 10 points and is alive.
    EXPECT_EQ(std::string(bob->really_died_from), "Ann");

    // A player with the fight exception 2 does not turn hostile; he is
    // struck all the same, and under the rules 1 only when he may be.
    again();
    bob->pvpexception = 2;
    // Set again after the reset; the failed blast below is then due to the rules and not to a
    // missing hostility.
    hostile(2, 1);
    cfg.use_pk_rules = 1;
    EXPECT_FALSE(cast(30, GF_MISSILE));
    EXPECT_FALSE(is_hostile_to(1, 2));
    EXPECT_EQ(lost(), 0);
    bob->pkill = PKILL_ALLOWED;
    // Only pkill has changed since the refused blast, so it is what decides under rules 1. The
    // damage is still cut to a third.
    EXPECT_TRUE(cast(30, GF_MISSILE));
    EXPECT_EQ(lost(), 10);

    // Under the rules 2 no player's projection touches a player.
    cfg.use_pk_rules = 2;
    bob->chp = 1000;
    bob->hit_by_projection = 0;
    EXPECT_FALSE(cast(30, GF_MISSILE));
    // Under rules 2 help is refused like harm, although helping types need no hostility under the
    // other rules tested.
    EXPECT_FALSE(cast(30, GF_HERO_PLAYER));
    EXPECT_EQ(lost(), 0);
}

TEST_F(between_players, ThePartyIsSparedAndHelpNeedsNoHostility)
{
    ann->party = bob->party = 3;
    EXPECT_FALSE(cast(30, GF_FIRE));
    EXPECT_EQ(lost(), 0);
    cfg.spell_stack_limit = 300;
    EXPECT_TRUE(cast(20, GF_HERO_PLAYER));
    EXPECT_EQ(bob->hero, 20);
    EXPECT_EQ(bob->supported_by, 30);
    // The support lasts as long as the configured limit, 300 turns; with the limit at 0 below, it
    // falls back to 200.
    EXPECT_EQ(bob->support_timer, 300);
    // Without a limit the support lasts 200 turns.
    cfg.spell_stack_limit = 0;
    bob->hit_by_projection = 0;
    EXPECT_TRUE(cast(20, GF_RESFIRE_PLAYER));
    EXPECT_EQ(bob->support_timer, 200);
}

// Bob has no saving skill, so the refusals in the loop cannot be lucky saves: for each of the 20
// seeds the cause is the lack of hostility. The teleport works as soon as both players are
// hostile.
TEST_F(between_players, PolymorphAndTeleportAwayDoNothingToAPlayerWhoIsNotHostile)
{
    bob->skill_sav = 0;
    for (uint32_t seed = 1; seed <= 20; seed++) {
        rand_quick_guard g(seed);
        EXPECT_FALSE(cast(100, GF_OLD_POLY));
        EXPECT_FALSE(cast(100, GF_AWAY_ALL));
        EXPECT_EQ(bob->fruit_bat, 0);
        EXPECT_TRUE(bob->py == 10 && bob->px == 20);
    }
    // A hostile one is thrown away.
    hostile(2, 1);
    hostile(1, 2);
    packet_capture cap;
    EXPECT_TRUE(cast(100, GF_AWAY_ALL));
    EXPECT_TRUE(bob->py != 10 || bob->px != 20);
    EXPECT_TRUE(said(cap, "Ann teleports you away.")) << cap.bytes();
}

TEST_F(between_players, TheHandOfDoomNeverKills)
{
    hostile(2, 1);
    hostile(1, 2);
    bob->skill_sav = 0;
    // Invulnerability is set for the whole test and does not stop this type: further down Bob
    // still falls from 100 hit points to 34 or fewer.
    bob->invuln = 10;
    for (uint32_t seed = 1; seed <= 20; seed++) {
        // The lowest living value, where a loss of even one point would leave him with none. He
        // must stay at exactly 1 and not be marked dead.
        bob->chp = 1;
        bob->hit_by_projection = 0;
        rand_quick_guard g(seed);
        cast(100, GF_HAND_DOOM);
        EXPECT_EQ(bob->chp, 1);
        EXPECT_EQ(bob->death, 0);
    }
    bob->chp = 100;
    bob->hit_by_projection = 0;
    packet_capture cap;
    cast(100, GF_HAND_DOOM);
    EXPECT_TRUE(said(cap, "Ann invokes the Hand of Doom!")) << cap.bytes();
    // From 100 hit points he keeps between 10 and 34, a loss of 66 to 90. The range covers
    // whatever the draws decide.
    EXPECT_GE(bob->chp, 10);
    EXPECT_LE(bob->chp, 34);
}

// The mix strikes as water every time and as poison only on some draws, each part with its own
// message. Both immunities bring the damage to 0, so the parts are told apart by their texts
// alone.
TEST_F(project_player, TheWaterAndPoisonMixOnAPoisonImmunePlayer)
{
    bob->immune_poison = 1;
    bob->immune_water = 1;
    int both = 0;
    for (uint32_t seed = 1; seed <= 20; seed++) {
        bob->hit_by_projection = 0;
        packet_capture cap;
        rand_quick_guard g(seed);
        strike(30, GF_WATERPOISON);
        bool poison = said(cap, "You are hit by poison for \xffo" "0 \xffwdamage!");
        EXPECT_TRUE(said(cap, "You are hit by something for \xffo" "0 \xffwdamage!")) << cap.bytes();
        if (poison)
            both++;
    }
    // Over 20 seeds the poison part must turn up at least once. The loss is checked after the loop
    // without any reset, so it covers all the blasts together.
    EXPECT_GT(both, 0);
    EXPECT_EQ(lost(), 0);
}

} // namespace
