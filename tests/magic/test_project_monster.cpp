// Projections on monsters: what each type does to races that are immune,
// resist or suffer, the status changes and their limits, who is spared, the
// quiet grids far from a caster, teleports, polymorphs and the potions'
// own types.
#include "project_hit_fixture.h"

#include "magic/project_monster.h"
#include "monster/monster_make.h"

namespace {

// The index in r_info of the plain race used throughout. The tests change its flags, level and
// name as they need.
constexpr int KOBOLD = 2;

// Ann is player 1, so the tests cast as -1. Tests that run several cases call again() between them
// and count on it to bring back a kobold without the flags of the case before.
class project_monster : public ProjectHitTest {
protected:
    player_type *ann = nullptr;
    void SetUp() override
    {
        // The base class goes first, because the character and the race are put into the world it
        // prepares.
        ProjectHitTest::SetUp();
        ann = character("Ann", 10, 10);
        race(KOBOLD, "kobold", 1);
    }
    // A bolt of Ann's at the monster on (10, 12).
    bool bolt(int dam, int typ, uint32_t extra = 0)
    {
        // Radius 0 keeps the effect to the one grid, two steps from Ann. The result is what
        // project returns, whether the effect was noticed, and extra can add PROJECT_JUMP.
        return project(-1, 0, &here, 10, 12, dam, typ, PROJECT_KILL | extra, "");
    }
};

// The word of the race flags a case sets.
enum flag_word { NONE, W1, W2, W3, W4, W7, W9 };

// One race property against one type. The word and the bit together name the flag, because the
// race keeps its flags in several separate fields.
struct element_case {
    const char *name;
    int typ;
    flag_word word;
    uint32_t bit;
    // Equal limits mean a fixed result. Where they differ, as in 10 to 17, the loss is random and
    // any value between them is right.
    int lost_min, lost_max;   // of 40 damage
    const char *note;         // null: no note, the pain message
};

// Adds the bit and keeps the flags already in that word. NONE has its own case, so the switch
// names every enumerator and a compiler can warn when a new one is left out.
void set_flag(monster_race_type &r, flag_word w, uint32_t bit)
{
    switch (w) {
    case W1: r.flags1 |= bit; break;
    case W2: r.flags2 |= bit; break;
    case W3: r.flags3 |= bit; break;
    case W4: r.flags4 |= bit; break;
    case W7: r.flags7 |= bit; break;
    case W9: r.flags9 |= bit; break;
    case NONE: break;
    }
}

TEST_F(project_monster, EachElementAgainstImmuneResistingAndSusceptibleRaces)
{
    // The losses are shares of 40: 10 is a quarter, 8 a fifth, 20 a half and 80 the double. A row
    // with no loss and a null note, such as weak light on a plain kobold, means the type does not
    // concern that race.
    const element_case cases[] = {
        {"lightning, immune", GF_ELEC, W3, RF3_IM_ELEC, 0, 0, " is immune."},
        {"lightning, resisting", GF_ELEC, W9, RF9_RES_ELEC, 10, 10, " resists."},
        {"lightning, susceptible", GF_ELEC, W9, RF9_SUSCEP_ELEC, 80, 80, " is hit hard."},
        {"poison, a non-living race", GF_POIS, W3, RF3_NONLIVING, 0, 0, " is immune."},
        {"poison, resisting", GF_POIS, W9, RF9_RES_POIS, 10, 10, " resists."},
        {"poison, susceptible", GF_POIS, W9, RF9_SUSCEP_POIS, 80, 80, " is hit hard."},
        {"acid, immune", GF_ACID, W3, RF3_IM_ACID, 0, 0, " is immune."},
        {"acid, resisting", GF_ACID, W9, RF9_RES_ACID, 10, 10, " resists."},
        {"acid, susceptible", GF_ACID, W9, RF9_SUSCEP_ACID, 80, 80, " is hit hard."},
        {"cold, immune", GF_COLD, W3, RF3_IM_COLD, 0, 0, " is immune."},
        {"cold, resisting", GF_COLD, W9, RF9_RES_COLD, 10, 10, " resists."},
        {"cold, susceptible", GF_COLD, W3, RF3_SUSCEP_COLD, 80, 80, " is hit hard."},
        {"fire, immune", GF_FIRE, W3, RF3_IM_FIRE, 0, 0, " is immune."},
        {"fire, resisting", GF_FIRE, W9, RF9_RES_FIRE, 10, 10, " resists."},
        {"fire, susceptible", GF_FIRE, W3, RF3_SUSCEP_FIRE, 80, 80, " is hit hard."},
        {"fire, plain", GF_FIRE, NONE, 0, 40, 40, nullptr},
        {"plasma, fire-immune", GF_PLASMA, W3, RF3_IM_FIRE, 8, 8, " resists a lot."},
        {"plasma, plasma-resisting", GF_PLASMA, W3, RF3_RES_PLAS, 10, 17, " resists."},
        {"plasma, fire-resisting", GF_PLASMA, W9, RF9_RES_FIRE, 24, 24, " resists somewhat."},
        {"holy orb, good", GF_HOLY_ORB, W3, RF3_GOOD, 0, 0, " is immune."},
        {"holy orb, evil", GF_HOLY_ORB, W3, RF3_EVIL, 80, 80, " is hit hard."},
        {"water, immune", GF_WATER, W9, RF9_IM_WATER, 0, 0, " is immune."},
        {"water, aquatic", GF_WATER, W7, RF7_AQUATIC, 4, 4, " resists a lot."},
        {"water, resisting", GF_WATER, W3, RF3_RES_WATE, 10, 10, " resists."},
        {"light, resisting", GF_LITE, W9, RF9_RES_LITE, 6, 11, " resists."},
        {"light, hurt by it and dazzled", GF_LITE, W3, RF3_HURT_LITE, 80, 80, " looks confused."},
        {"weak light, hurt by it", GF_LITE_WEAK, W3, RF3_HURT_LITE, 40, 40, " cringes from the light!"},
        {"weak light, plain", GF_LITE_WEAK, NONE, 0, 0, 0, nullptr},
        {"shards, resisting", GF_SHARDS, W9, RF9_RES_SHARDS, 10, 17, " resists."},
        {"inertia, breathing it", GF_INERTIA, W4, RF4_BR_INER, 10, 17, " resists."},
        {"mana, resisting", GF_MANA, W9, RF9_RES_MANA, 13, 13, " resists."},
        {"mana, breathing it", GF_MANA, W4, RF4_BR_MANA, 20, 20, " resists somewhat."},
        {"nether, undead", GF_NETHER, W3, RF3_UNDEAD, 0, 0, " is immune."},
        {"nether, resisting", GF_NETHER, W3, RF3_RES_NETH, 10, 17, " resists."},
        {"nether, evil", GF_NETHER, W3, RF3_EVIL, 20, 20, " resists somewhat."},
        {"disenchantment, resisting", GF_DISENCHANT, W3, RF3_RES_DISE, 10, 17, " resists."},
        {"disenchantment, resisting time only", GF_DISENCHANT, W9, RF9_RES_TIME, 40, 40, nullptr},
        {"nexus, resisting", GF_NEXUS, W3, RF3_RES_NEXU, 10, 17, " resists."},
        {"time, resisting", GF_TIME, W9, RF9_RES_TIME, 10, 17, " resists."},
        {"gravity, breathing it", GF_GRAVITY, W4, RF4_BR_GRAV, 10, 17, " resists."},
        {"rock remover, hurt by rock", GF_KILL_WALL, W3, RF3_HURT_ROCK, 40, 40, " loses some skin!"},
        {"rock remover, plain", GF_KILL_WALL, NONE, 0, 0, 0, nullptr},
        {"dispel undead, undead", GF_DISP_UNDEAD, W3, RF3_UNDEAD, 40, 40, " shudders."},
        {"dispel undead, living", GF_DISP_UNDEAD, NONE, 0, 0, 0, nullptr},
        {"dispel demons, a demon", GF_DISP_DEMON, W3, RF3_DEMON, 40, 40, " shudders."},
        {"holy fire, good", GF_HOLY_FIRE, W3, RF3_GOOD, 0, 0, " is immune."},
        {"holy fire, evil", GF_HOLY_FIRE, W3, RF3_EVIL, 80, 80, " is hit hard."},
        {"holy fire, fire-immune", GF_HOLY_FIRE, W3, RF3_IM_FIRE, 26, 26, " resists a lot."},
        {"holy fire, neither", GF_HOLY_FIRE, NONE, 0, 40, 40, " resists somewhat."},
        {"hell fire, good", GF_HELL_FIRE, W3, RF3_GOOD, 80, 80, " is hit hard."},
        {"hell fire, fire-immune", GF_HELL_FIRE, W3, RF3_IM_FIRE, 20, 20, " resists a lot."},
        {"hell fire, evil", GF_HELL_FIRE, W3, RF3_EVIL, 26, 26, " is hit."},
        {"disintegration, hurt by rock", GF_DISINTEGRATE, W3, RF3_HURT_ROCK, 80, 80, " loses some skin!"},
        {"rocket, fire-resisting", GF_ROCKET, W9, RF9_RES_FIRE, 20, 20, " resists somewhat."},
        {"radiation, poison-immune", GF_NUKE, W3, RF3_IM_POIS, 0, 0, " is immune."},
        {"unbreathable air, undead", GF_UNBREATH, W3, RF3_UNDEAD, 0, 0, " is immune."},
        {"unbreathable air, poison-immune", GF_UNBREATH, W3, RF3_IM_POIS, 20, 20, " resists."},
        {"unbreathable air, poison-resisting", GF_UNBREATH, W9, RF9_RES_POIS, 30, 30, " resists slightly."},
        {"missiles, plain", GF_MISSILE, NONE, 0, 40, 40, nullptr},
        {"healing cloud, undead", GF_HEALINGCLOUD, W3, RF3_UNDEAD, 40, 40, " crackles in the light."},
    };
    for (const element_case &k : cases) {
        SCOPED_TRACE(k.name);
        // The flags are added with OR, so without a reset the immunities of earlier rows would
        // pile up on the kobold.
        again();
        monster_race_type &r = r_info[KOBOLD];
        set_flag(r, k.word, k.bit);
        int m = monster(KOBOLD, 10, 12);
        packet_capture cap;
        bolt(40, k.typ);
        // Monsters start with 1000 hit points here, and the largest loss is 80, so no row can kill
        // and the difference is the full damage.
        int lost = 1000 - monster_list[m].hp;
        EXPECT_GE(lost, k.lost_min);
        EXPECT_LE(lost, k.lost_max);
        if (k.note) {
            // The number in the message is compared with the hit points really lost. This ties the
            // two together even in rows where the damage is random.
            EXPECT_TRUE(said(cap, std::string("The kobold") + k.note + " and takes \xffg" +
                                      std::to_string(lost) + " \xffwdamage."))
                << cap.bytes();
        } else {
            // Without a note the damage phrase must be missing, whether the monster lost 40 or
            // nothing.
            EXPECT_FALSE(mentions(cap, "and takes")) << cap.bytes();
        }
    }
}

TEST_F(project_monster, AUniqueReadsInYellowAndTheLoreIsLearned)
{
    monster_race_type &r = race(3, "Grip, Farmer Maggot's Dog", 2, 'C');
    r.flags1 |= RF1_UNIQUE;
    r.flags3 |= RF3_IM_FIRE;
    int m = monster(3, 10, 12);
    packet_capture cap;
    // Being seen to be immune counts as noticed, so the result is true although the damage is 0.
    EXPECT_TRUE(bolt(40, GF_FIRE));
    // The literal is split after \xff because a hex escape takes in all hex digits that follow.
    // Joined, the e and the 0 would become part of the escape. The strings with \xffg need no
    // split, as g is no hex digit.
    EXPECT_TRUE(said(cap, "Grip, Farmer Maggot's Dog is immune. and takes \xff"
                          "e0 \xffwdamage."))
        << cap.bytes();
    EXPECT_TRUE(r_info[3].known_flags3 & RF3_IM_FIRE);
    EXPECT_EQ(monster_list[m].hp, 1000);

    // Unseen, nothing is learned and nothing is noticed.
    r_info[3].known_flags3 = 0;
    // The known flag was cleared first, as the earlier cast had set it. With the monster out of
    // Ann's sight the same bolt must leave it at 0.
    ann->mon_vis[m] = 0;
    EXPECT_FALSE(bolt(40, GF_FIRE));
    EXPECT_EQ(r_info[3].known_flags3, 0u);
}

// Who casts decides how a monster may die. The boss has 30 hit points and takes 100, yet it ends
// at 0 hit points with its race intact, while plain monsters in the same position are removed.
TEST_F(project_monster, AMonstersProjectionNeverKillsAUniqueButKillsOthersQuietly)
{
    monster_race_type &u = race(3, "Bullroarer", 10, 'h');
    u.flags1 |= RF1_UNIQUE;
    int caster = monster(KOBOLD, 10, 5);
    int boss = monster(3, 10, 8, 30);
    packet_capture cap;
    project(caster, 0, &here, 10, 8, 100, GF_MISSILE, PROJECT_KILL, "");
    EXPECT_EQ(monster_list[boss].r_idx, 3);
    EXPECT_EQ(monster_list[boss].hp, 0);

    // A plain monster dies of it, and so does one under a trap's blast:
    // erased without a word and without a drop.
    int victim = monster(KOBOLD, 10, 20, 30);
    int other = monster(KOBOLD, 30, 30, 30);
    cap.clear();
    // The path crosses the boss at column 8 and Ann at column 10. Without PROJECT_STOP it goes on,
    // and a bolt acts only at its end, column 20.
    project(caster, 0, &here, 10, 20, 100, GF_MISSILE, PROJECT_KILL, "");
    project(PROJECTOR_TRAP, 0, &here, 30, 30, 100, GF_FIRE, PROJECT_KILL | PROJECT_JUMP, "");
    // Race index 0 marks a slot whose monster has been erased.
    EXPECT_EQ(monster_list[victim].r_idx, 0);
    EXPECT_EQ(monster_list[other].r_idx, 0);
    EXPECT_EQ(cave[10][20].first_object, 0);
    EXPECT_FALSE(mentions(cap, "kobold"));

    // A monster never strikes itself; a player spares his own pets.
    int self = monster(KOBOLD, 20, 20, 30);
    // Caster and target are the same monster, and its 30 hit points would not survive the 100
    // damage if it were struck.
    project(self, 0, &here, 20, 20, 100, GF_MISSILE, PROJECT_KILL | PROJECT_JUMP, "");
    EXPECT_EQ(monster_list[self].hp, 30);
    int pet = monster(KOBOLD, 10, 12, 30);
    // Ownership is the character's id, not the player index that project takes as caster.
    monster_list[pet].owner = ann->id;
    bolt(100, GF_MISSILE);
    EXPECT_EQ(monster_list[pet].hp, 30);
}

// Speed moves in steps of ten, and the test is made on the old value. At 149 the step is taken and
// lands on 159. At 150 it is refused outright, so the speed stays at 150 and is not filled up to
// the limit.
TEST_F(project_monster, SpeedStaysBetween51And159)
{
    struct speed_case {
        const char *name;
        int typ;
        int before, after;
    } cases[] = {
        {"slowing above 60", GF_OLD_SLOW, 61, 51},
        {"slowing at 60 or below", GF_OLD_SLOW, 51, 51},
        {"hasting at 149", GF_OLD_SPEED, 149, 159},
        {"hasting above 149", GF_OLD_SPEED, 150, 150},
        {"cloning at 149", GF_OLD_CLONE, 149, 159},
        {"cloning above 149", GF_OLD_CLONE, 159, 159},
    };
    for (const speed_case &k : cases) {
        SCOPED_TRACE(k.name);
        again();
        int m = monster(KOBOLD, 10, 12, 50);
        monster_list[m].speed = (uint8_t)k.before;
        // Hit points are lowered below the maximum of 50, so that the healing that comes with
        // cloning can be seen.
        monster_list[m].hp = 20;
        bolt(100, k.typ);
        EXPECT_EQ(monster_list[m].speed, k.after);
        // Cloning heals to the maximum even when the monster is already too fast to gain speed.
        // Slowing and hasting leave the 20 as it is, although the bolt carries 100 damage.
        EXPECT_EQ(monster_list[m].hp, k.typ == GF_OLD_CLONE ? 50 : 20);
    }
}

// The three counters stop at 200 however much is added. One below the limit, at 199, any gain must
// end exactly there.
TEST_F(project_monster, StunConfusionAndFearStopAt200)
{
    int m = monster(KOBOLD, 10, 12);
    monster_type *mon = &monster_list[m];
    mon->stun = mon->confusion = 199;
    packet_capture cap;
    bolt(40, GF_SOUND);
    EXPECT_EQ(mon->stun, 200);
    // The wording depends on the state before the hit: this monster was stunned already, so it is
    // more dazed.
    EXPECT_TRUE(mentions(cap, "The kobold is more dazed. and takes")) << cap.bytes();
    bolt(40, GF_CONFUSION);
    EXPECT_EQ(mon->confusion, 200);
    mon->fear = 150;
    // From 150 a strength of 300 would go far beyond 200, so this also covers a large overshoot.
    bolt(300, GF_TURN_ALL);
    EXPECT_EQ(mon->fear, 200);
    EXPECT_TRUE(mentions(cap, "flees in terror!"));

    // Races that cannot be stunned or frightened are not.
    again();
    monster_race_type &r = r_info[KOBOLD];
    r.flags3 |= RF3_NO_STUN | RF3_NO_FEAR;
    // The index is taken again, because the earlier one belonged to the level before the reset.
    m = monster(KOBOLD, 10, 12);
    bolt(40, GF_SOUND);
    bolt(300, GF_TURN_ALL);
    // Both counters start at 0 on the new monster, so any stun or fear found here would come from
    // the two bolts.
    EXPECT_EQ(monster_list[m].stun, 0);
    EXPECT_EQ(monster_list[m].fear, 0);
}

// Damage 9999 is not taken as an amount. It asks for a share of the monster's health: of 1000 hit
// points the centre loses 20 and the grid beside it 10.
TEST_F(project_monster, TheDrainMarkerTakesTwoPercentAtTheCentreAndOneBeside)
{
    int near = monster(KOBOLD, 10, 14);
    int beside = monster(KOBOLD, 10, 15);
    ann->mhp = 100;
    ann->chp = 10;
    project(-1, 1, &here, 10, 14, 9999, GF_OLD_DRAIN, PROJECT_KILL, "");
    EXPECT_EQ(monster_list[near].hp, 980);
    EXPECT_EQ(monster_list[beside].hp, 990);
    // 20 heals 3 and 10 heals 1; never above the maximum.
    EXPECT_EQ(ann->chp, 14);
    // ret_dam holds the drain of the last monster struck, the 10 from the one beside the centre,
    // and not the sum.
    EXPECT_EQ(ann->ret_dam, 10);
    // With one point missing, the same drain must stop at the maximum of 100.
    ann->chp = 99;
    project(-1, 1, &here, 10, 14, 9999, GF_OLD_DRAIN, PROJECT_KILL, "");
    EXPECT_EQ(ann->chp, 100);

    // Undead give nothing and leave nothing to return.
    r_info[KOBOLD].flags3 |= RF3_UNDEAD;
    // Read again here, since the second drain lowered it by an amount that no check above fixes.
    int hp = monster_list[near].hp;
    project(-1, 0, &here, 10, 14, 9999, GF_OLD_DRAIN, PROJECT_KILL, "");
    EXPECT_EQ(monster_list[near].hp, hp);
    // The field still held a value from the drain before, so 0 shows that it is cleared even when
    // nothing is drained.
    EXPECT_EQ(ann->ret_dam, 0);
}

// The kobold is undead, evil and immune to teleportation at once. That way each type in the table
// does apply to it, and only the immunity can keep it in place.
TEST_F(project_monster, OnlyTeleportAwayAndTeleportToMoveARaceImmuneToTeleportation)
{
    struct tele_case {
        const char *name;
        int typ;
        bool moves;
    } cases[] = {
        {"away undead", GF_AWAY_UNDEAD, false},
        {"away evil", GF_AWAY_EVIL, false},
        {"gravity", GF_GRAVITY, false},
        {"away all", GF_AWAY_ALL, true},
        {"to the caster", GF_TELE_TO, true},
    };
    for (const tele_case &k : cases) {
        SCOPED_TRACE(k.name);
        again();
        monster_race_type &r = r_info[KOBOLD];
        r.flags3 |= RF3_UNDEAD | RF3_EVIL;
        r.flags9 |= RF9_IM_TELE;
        int m = monster(KOBOLD, 10, 15);
        project(-1, 0, &here, 10, 15, 40, k.typ, PROJECT_KILL, "");
        // A change in either coordinate counts, as a teleport may keep the row or the column.
        bool moved = monster_list[m].my != 10 || monster_list[m].mx != 15;
        EXPECT_EQ(moved, k.moves);
        EXPECT_EQ(monster_list[m].r_idx, KOBOLD);
        // Moving must keep the monster and the level in step: the grid at its new position has to
        // carry its index.
        EXPECT_EQ(cave[monster_list[m].my][monster_list[m].mx].occupant, m);
        if (k.typ == GF_TELE_TO) {
            // The larger of the two offsets is the distance in steps, so the monster has to land
            // within two grids of Ann in any direction.
            EXPECT_LE(std::max(std::abs(monster_list[m].my - 10), std::abs(monster_list[m].mx - 10)), 2);
        }
    }

    // Without the immunity the others move it too.
    for (int typ : {GF_AWAY_UNDEAD, GF_AWAY_EVIL, GF_GRAVITY}) {
        SCOPED_TRACE(typ);
        again();
        monster_race_type &r = r_info[KOBOLD];
        r.flags3 |= RF3_UNDEAD | RF3_EVIL;
        int m = monster(KOBOLD, 10, 15);
        project(-1, 0, &here, 10, 15, 40, typ, PROJECT_KILL, "");
        // This is the counterpart of the rows that expect no move. It shows that these types do
        // teleport such a race, so the immunity was what held it.
        EXPECT_TRUE(monster_list[m].my != 10 || monster_list[m].mx != 15);
    }
}

// The monster is 25 grids from Ann and out of her sight. Damage is skipped there, but the side
// effects of sound and confusion still set their counters, and nothing is reported.
TEST_F(project_monster, AnUnseenMonsterFarAwayTakesNoDamageButIsStillStunned)
{
    int far = monster(KOBOLD, 10, 35);
    ann->mon_vis[far] = 0;
    packet_capture cap;
    // PROJECT_JUMP is needed because 25 steps are more than a bolt can travel.
    EXPECT_FALSE(project(-1, 0, &here, 10, 35, 50, GF_SOUND, PROJECT_KILL | PROJECT_JUMP, ""));
    EXPECT_EQ(monster_list[far].hp, 1000);
    EXPECT_GT(monster_list[far].stun, 0);
    // Visibility is cleared again before the next cast, so the check does not depend on what the
    // first projection did to it.
    ann->mon_vis[far] = 0;
    project(-1, 0, &here, 10, 35, 50, GF_CONFUSION, PROJECT_KILL | PROJECT_JUMP, "");
    EXPECT_GT(monster_list[far].confusion, 0);
    EXPECT_FALSE(mentions(cap, "kobold")) << cap.bytes();

    // Within 20 grids an unseen monster is hurt all the same.
    int close = monster(KOBOLD, 10, 25);
    ann->mon_vis[close] = 0;
    project(-1, 0, &here, 10, 25, 50, GF_FIRE, PROJECT_KILL | PROJECT_JUMP, "");
    // At 15 grids the full 50 are taken, so being unseen alone does not spare a monster.
    EXPECT_EQ(monster_list[close].hp, 950);
}

TEST_F(project_monster, AReflectingRaceDeflectsHalfTheBoltsButNoJump)
{
    // The flag is on the race and holds for the one monster that all casts share.
    r_info[KOBOLD].flags2 |= RF2_REFLECTING;
    int m = monster(KOBOLD, 10, 12);
    int deflected = 0;
    for (uint32_t seed = 1; seed <= 100; seed++) {
        // Hit points are restored for each seed, so the two outcomes can be told apart by exact
        // values: 1000 for a deflected bolt and 990 for a hit.
        monster_list[m].hp = 1000;
        packet_capture cap;
        {
            // The guard lives only in the inner block, so the seed covers the cast and nothing
            // after it.
            rand_quick_guard g(seed);
            bolt(10, GF_MISSILE);
        }
        if (said(cap, "Your attack was deflected.")) {
            deflected++;
            EXPECT_EQ(monster_list[m].hp, 1000);
        } else {
            EXPECT_EQ(monster_list[m].hp, 990);
        }
    }
    // Of a hundred seeds about half should deflect. The limits of 30 and 70 leave room for chance
    // and still catch a rate near none or all.
    EXPECT_GT(deflected, 30);
    EXPECT_LT(deflected, 70);
    for (uint32_t seed = 1; seed <= 20; seed++) {
        rand_quick_guard g(seed);
        monster_list[m].hp = 1000;
        // A projection that jumps to its target is not reflected, so all twenty seeds have to hit.
        bolt(10, GF_MISSILE, PROJECT_JUMP);
        EXPECT_EQ(monster_list[m].hp, 990);
    }
}

TEST_F(project_monster, PolymorphChangesTheRaceButNeverAUnique)
{
    monster_race_type &a = race(KOBOLD, "kobold", 5);
    a.rarity = 1;
    monster_race_type &b = race(3, "jackal", 5, 'C');
    b.rarity = 1;
    monster_race_type &u = race(4, "Grip, Farmer Maggot's Dog", 5, 'C');
    u.flags1 |= RF1_UNIQUE;
    u.rarity = 1;
    // The table is built once the races have their levels and rarities, since it is made from
    // them.
    build_alloc();
    // A unique gives back its own index, which means no change. Index 0 and the first index past
    // the end both give 0.
    EXPECT_EQ(poly_r_idx(4), 4);
    EXPECT_EQ(poly_r_idx(0), 0);
    EXPECT_EQ(poly_r_idx(MAX_R_IDX), 0);

    int changed = 0;
    // Whether the race changes is random, so up to 40 seeds are tried and the loop ends at the
    // first success.
    for (uint32_t seed = 1; seed <= 40 && !changed; seed++) {
        rand_seed_table(seed);
        // The occupant is looked up in the grid and not remembered, because a polymorph can put a
        // different monster there.
        int m = cave[10][12].occupant;
        // If the grid is empty or holds another race, a new kobold is set there, so that each
        // attempt starts from the same race.
        if (m <= 0 || monster_list[m].r_idx != KOBOLD) {
            if (m > 0)
                erase_monster(m, false);
            m = monster(KOBOLD, 10, 12);
        }
        packet_capture cap;
        bolt(100, GF_OLD_POLY);
        int now = cave[10][12].occupant;
        // The grid must hold a monster whether or not the change came about. Without one the index
        // below would mean nothing.
        ASSERT_GT(now, 0);
        if (monster_list[now].r_idx == 3) {
            changed++;
            EXPECT_TRUE(said(cap, "The kobold changes! and takes \xffg0 \xffwdamage.")) << cap.bytes();
        }
    }
    // The loop stops after one change, so this fails only if none of the 40 seeds gave one.
    EXPECT_EQ(changed, 1);

    // A unique is never polymorphed, whatever the projection.
    int boss = monster(4, 20, 20);
    for (int typ : {GF_OLD_POLY, GF_CHAOS, GF_NUKE})
        for (uint32_t seed = 1; seed <= 10; seed++) {
            rand_seed_table(seed);
            // The boss is restored before each of the thirty casts. Chaos and radiation could
            // otherwise wear down its 1000 hit points at up to 100 a cast.
            monster_list[boss].hp = 1000;
            project(-1, 0, &here, 20, 20, 100, typ, PROJECT_KILL | PROJECT_JUMP, "");
            EXPECT_EQ(monster_list[boss].r_idx, 4);
            // The same index in the grid shows that the boss was not replaced by a new monster of
            // its own race either.
            EXPECT_EQ(cave[20][20].occupant, boss);
        }
}

// The types are given as bare numbers from 95 to 106. unique picks the second rule: such a monster
// is reported as unaffected by types 95 and 105.
struct potion_case {
    const char *name;
    int typ;
    bool unique;
    const char *text;   // told to the onlooker, null for nothing
};

TEST_F(project_monster, ThePotionTypesChangeBlowsArmourHealthAndLevel)
{
    const potion_case cases[] = {
        {"weaker blows", 95, false, "The kobold appears weaker"},
        {"a unique's blows", 95, true, "Grip is unaffected"},
        {"clumsier", 96, false, "The kobold appears clumsy"},
        {"less healthy", 97, false, "The kobold appears less healthy"},
        {"blows restored", 98, false, "The kobold appears less weak"},
        {"armour restored", 99, false, "The kobold appears less clumsy"},
        {"health restored", 100, false, "The kobold appears less sick"},
        {"stronger blows", 101, false, "The kobold appears stronger"},
        {"more dextrous", 102, false, "The kobold appears more dextrous"},
        {"healthier", 103, false, "The kobold appears healthier"},
        {"more powerful", 104, false, "The kobold appears more powerful!"},
        {"less powerful", 105, false, "The kobold appears less powerful"},
        {"a unique stays as powerful", 105, true, "Grip is unaffected"},
        {"more experienced", 106, false, "The kobold appears more experienced"},
    };
    for (const potion_case &k : cases) {
        SCOPED_TRACE(k.name);
        again();
        monster_race_type &r = race(KOBOLD, k.unique ? "Grip" : "kobold", 1);
        if (k.unique)
            r.flags1 |= RF1_UNIQUE;
        int m = monster(KOBOLD, 10, 12, 60);
        monster_type *mon = &monster_list[m];
        // The dice are 3d4 and stand here twice, as the current values and as the ones to restore.
        // Row 98 lowers the current number of dice to 1 and expects the 3 back.
        mon->blow[0] = {1, 1, 3, 4, 3, 4};
        mon->ac = mon->made_ac = 20;
        // Types 98 to 100 bring back lost values, so the monster is weakened first. On an unhurt
        // monster they would have nothing to show.
        bool restoring = k.typ >= 98 && k.typ <= 100;
        if (restoring) {
            mon->blow[0].d_dice = 1;
            mon->ac = 10;
            // The maximum is cut from 60 to 40 and the hit points are set 10 below it.
            mon->max_hp = 40;
            mon->hp = 30;
        }
        packet_capture cap;
        // The result is false even though the onlooker is told about the change, as the potion and
        // not Ann is the caster.
        EXPECT_FALSE(project(PROJECTOR_POTION, 0, &here, 10, 12, 3, k.typ, PROJECT_KILL | PROJECT_JUMP, ""));
        EXPECT_TRUE(said(cap, k.text)) << cap.bytes();
        switch (k.typ) {
        // One die is lost, from 3 to 2, while the unique keeps its 3.
        case 95: EXPECT_EQ(mon->blow[0].d_dice, k.unique ? 3 : 2); break;
        case 96: EXPECT_EQ(mon->ac, 17); break;
        // Lowering the maximum from 60 takes 10 off, and the matching restoring type has to return
        // to the full 60.
        case 97: EXPECT_EQ(mon->max_hp, 50); break;
        case 98: EXPECT_EQ(mon->blow[0].d_dice, 3); break;
        case 99: EXPECT_EQ(mon->ac, 20); break;
        // The maximum rises by 20, from 40 to 60, and the current hit points rise by the same 20,
        // from 30 to 50. The wound of 10 remains.
        case 100: EXPECT_EQ(mon->max_hp, 60); EXPECT_EQ(mon->hp, 50); break;
        case 101: EXPECT_EQ(mon->blow[0].d_side, 5); break;
        case 102: EXPECT_EQ(mon->ac, 25); break;
        // A tenth of 60 is added to both values, so a healthy monster stays at its maximum.
        case 103: EXPECT_EQ(mon->max_hp, 66); EXPECT_EQ(mon->hp, 66); break;
        case 105:
            // Type 105 joins the losses of 95 and 96 and lowers the hit points to 50. For a unique
            // only the message is checked.
            if (!k.unique) {
                EXPECT_EQ(mon->blow[0].d_dice, 2);
                EXPECT_EQ(mon->ac, 17);
                EXPECT_EQ(mon->hp, 50);
            }
            break;
        // The new level is not fixed by the test, only that it is higher than the 1 the race
        // started with.
        case 106: EXPECT_GT(mon->level, 1); break;
        }
    }

    // 92 gives back the courage, 94 heals the living and burns undead.
    again();
    int m = monster(KOBOLD, 10, 12, 100);
    monster_list[m].fear = 10;
    monster_list[m].hp = 10;
    project(PROJECTOR_POTION, 0, &here, 10, 12, 3, 92, PROJECT_KILL | PROJECT_JUMP, "");
    EXPECT_EQ(monster_list[m].fear, 0);
    // The strength is only 3, yet the monster goes from 10 to its maximum of 100, so the healing
    // is not limited to the number passed.
    project(PROJECTOR_POTION, 0, &here, 10, 12, 3, 94, PROJECT_KILL | PROJECT_JUMP, "");
    EXPECT_EQ(monster_list[m].hp, 100);
    // The flag is set on the race while the monster already exists, and the next projection
    // follows it. Type 94 then takes its full 30 from the 100.
    r_info[KOBOLD].flags3 |= RF3_UNDEAD;
    project(PROJECTOR_POTION, 0, &here, 10, 12, 30, 94, PROJECT_KILL | PROJECT_JUMP, "");
    EXPECT_EQ(monster_list[m].hp, 70);
}

// Ann's energy starts one below the largest value of a signed 16-bit field. Any larger gain has to
// stop at 32767, since storing the plain sum would wrap round to a negative number.
TEST_F(project_monster, TimeGivesTheCasterEnergyWithinItsField)
{
    int m = monster(KOBOLD, 10, 12);
    monster_list[m].energy = 50;
    ann->energy = 32766;
    ann->lev = 50;
    packet_capture cap;
    bolt(40, GF_TIME);
    // The monster loses all of its 50 energy, in addition to the 40 damage.
    EXPECT_EQ(monster_list[m].energy, 0);
    EXPECT_EQ(ann->energy, INT16_MAX);
    EXPECT_TRUE(said(cap, "You gain some precious seconds of time."));
    EXPECT_TRUE(said(cap, "The kobold loses some precious seconds. and takes \xffg40 \xffwdamage."));
}

// The three types work on one monster in turn, and the hold comes last because it makes the
// monster Ann's own. Her later projections would spare it.
TEST_F(project_monster, SleepConfusionAndHoldByLevelAndRace)
{
    monster_race_type &r = race(KOBOLD, "kobold", 1);
    int m = monster(KOBOLD, 10, 12);
    packet_capture cap;
    bolt(50, GF_OLD_SLEEP);
    EXPECT_EQ(monster_list[m].sleep, 500);
    EXPECT_TRUE(said(cap, "The kobold falls asleep! and takes \xffg0 \xffwdamage."));
    bolt(50, GF_OLD_CONF);
    EXPECT_GT(monster_list[m].confusion, 0);
    bolt(50, GF_HOLD);
    // Holding a monster means that its owner becomes the caster's id.
    EXPECT_EQ(monster_list[m].owner, ann->id);

    // Races that never sleep or get confused say so, and a breeder is not
    // held.
    r.flags3 |= RF3_NO_SLEEP | RF3_NO_CONF;
    r.flags7 |= RF7_MULTIPLY;
    // A second monster is needed for the races that refuse, because the first now belongs to Ann.
    // The flags were set on the race before it was placed.
    int n = monster(KOBOLD, 10, 13);
    // The old messages are dropped, so the check at the end can only be met by the casts that
    // follow.
    cap.clear();
    project(-1, 0, &here, 10, 13, 50, GF_OLD_SLEEP, PROJECT_KILL | PROJECT_JUMP, "");
    project(-1, 0, &here, 10, 13, 50, GF_OLD_CONF, PROJECT_KILL | PROJECT_JUMP, "");
    project(-1, 0, &here, 10, 13, 50, GF_DOMINATE, PROJECT_KILL | PROJECT_JUMP, "");
    EXPECT_EQ(monster_list[n].sleep, 0);
    EXPECT_EQ(monster_list[n].confusion, 0);
    // The breeder stays without an owner under GF_DOMINATE, although holding worked on the same
    // race before it had the flag.
    EXPECT_EQ(monster_list[n].owner, 0);
    // The refusal also teaches the player the flag, as the immunity to fire does for the unique.
    EXPECT_TRUE(r_info[KOBOLD].known_flags3 & RF3_NO_SLEEP);
    EXPECT_TRUE(said(cap, "The kobold is unaffected! and takes \xffg0 \xffwdamage."));
}

} // namespace

namespace {

TEST_F(project_monster, TheLevelTestAgainstTheRacesLevel)
{
    // A race at level 11 or below is always affected; one above the
    // spell's power plus 1 never.
    struct level_case {
        int level, dam;
        // The first row has the weakest possible damage and still works at level 11. The last one
        // is a near miss: level 22 against 21 must resist under all twenty seeds.
        bool affected;
    } cases[] = {{11, 1, true}, {5, 200, true}, {50, 20, false}, {22, 21, false}};
    for (const level_case &k : cases)
        for (uint32_t seed = 1; seed <= 20; seed++) {
            SCOPED_TRACE(k.level);
            again();
            // The level is set after the reset, which would otherwise undo it, and before the
            // monster is made.
            r_info[KOBOLD].level = (int16_t)k.level;
            int m = monster(KOBOLD, 10, 12);
            // The guard stays in force to the end of the pass, so each seed gives a repeatable
            // cast.
            rand_quick_guard g(seed);
            packet_capture cap;
            bolt(k.dam, GF_OLD_SLOW);
            // The usual speed is 110, and slowing takes ten off it.
            EXPECT_EQ(monster_list[m].speed, k.affected ? 100 : 110);
            // The message has to appear exactly when the speed is unchanged, so a silent failure
            // and a false report of resisting both fail.
            EXPECT_EQ(said(cap, "The kobold resists. and takes \xffg0 \xffwdamage."), !k.affected);
        }
}

} // namespace
