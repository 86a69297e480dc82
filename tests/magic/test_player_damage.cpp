// Damage to players: hit points, sanity and experience, and what acid,
// lightning, fire and cold really take.
#include "project_fixture.h"

#include <algorithm>


#include "magic/effects.h"
#include "magic/element_damage.h"
#include "magic/item_damage.h"
#include "object/tval.h"
#include "player/pending.h"
#include "player/race_class.h"

namespace {

// Counts a text in the raw captured bytes, which may hold packets for several players. The search
// resumes one byte after each find, so overlapping finds count too.
int occurrences(const std::string &bytes, const std::string &text)
{
    int n = 0;
    for (size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1))
        n++;
    return n;
}

// The tests set a player's fields directly, call one damage function and read the fields back. Ann
// is player 1, and anyone added later takes the next index, which is what the attacker arguments
// refer to.
class player_damage : public ProjectTest {
protected:
    player_type *ann = nullptr;
    void SetUp() override
    {
        ProjectTest::SetUp();
        open_level();
        ann = fighter("Ann", 20, 20);
        // This is a global that take_hit reads, so it is cleared before and after each test; a
        // value left behind would change the hits of the next one.
        bypass_invuln = 0;
    }
    void TearDown() override
    {
        bypass_invuln = 0;
        ProjectTest::TearDown();
    }
    player_type *fighter(const char *name, int y, int x)
    {
        player_type *p = onlooker(name, y, x);
        // The id comes from the player count, so each new fighter gets a different one. Blood
        // bonds are stored by id and need that.
        p->id = 100 + NumPlayers;
        // -1 means outside any store; 0 already counts as being inside one.
        p->store_num = -1;
        p->mhp = 50;
        p->chp = 50;
        p->lev = 1;
        p->max_plv = 1;
        p->max_lev = 1;
        p->health_who = 0;
        return p;
    }
    // The item goes straight into the slot without the steps of wearing it. The returned pointer
    // lets a caller set further fields.
    object_type *wear(player_type *p, int slot, int kind)
    {
        object_type *o = &p->inventory[slot];
        prepare_object(o, kind);
        o->number = 1;
        return o;
    }
};

// One hit and what was left of it.
struct hit_case {
    const char *name;
    int pclass;
    // These are 16-bit like the player's own fields, which matters for the row that starts at
    // -32000.
    int16_t chp, csp;
    int16_t martyr, manashield;
    bool amulet, in_store, bypass;
    int damage;
    int taken;   // what went through to the hit points, -1 nothing
    int16_t csp_after;
    bool shield_after;
};

// Each row sets up everything that can stop or shrink a hit, because Ann is the same player
// throughout and carries her state from row to row.
TEST_F(player_damage, WhatAHitTakes)
{
    int amulet = add_kind("Amulet", TV_AMULET, SV_AMULET_HERMIT);
    // A warrior's shield costs 2 mana a point: 25 damage takes 50 of 60 and leaves 10, while 10
    // mana stops only 5 and lets 20 through. An istar pays 1 a point when the shield holds, so 30
    // becomes 5. Running short ends the shield and leaves no mana.
    const hit_case cases[] = {
        {"a plain hit", CLASS_WARRIOR, 50, 0, 0, 0, false, false, false, 7, 7, 0, false},
        {"the hermit's amulet", CLASS_WARRIOR, 50, 0, 0, 0, true, false, false, 7, -1, 0, false},
        {"the amulet even through bypass", CLASS_WARRIOR, 50, 0, 0, 0, true, false, true, 7, -1, 0, false},
        {"martyrdom", CLASS_WARRIOR, 50, 0, 5, 0, false, false, false, 7, -1, 0, false},
        {"martyrdom bypassed", CLASS_WARRIOR, 50, 0, 5, 0, false, false, true, 7, 7, 0, false},
        {"inside a store", CLASS_WARRIOR, 50, 0, 0, 0, false, true, true, 7, -1, 0, false},
        {"an istar's shield, short of mana", CLASS_ISTAR, 50, 10, 0, 9, false, false, false, 25, 14, 0, false},
        {"a warrior's shield, short of mana", CLASS_WARRIOR, 50, 10, 0, 9, false, false, false, 25, 20, 0, false},
        {"an istar's shield holds", CLASS_ISTAR, 50, 30, 0, 9, false, false, false, 25, 0, 5, true},
        {"a warrior's shield holds", CLASS_WARRIOR, 50, 60, 0, 9, false, false, false, 25, 0, 10, true},
        {"the shield bypassed", CLASS_ISTAR, 50, 30, 0, 9, false, false, true, 25, 25, 30, true},
        {"exactly 0 is alive", CLASS_WARRIOR, 10, 0, 0, 0, false, false, false, 10, 10, 0, false},
        {"far below the field's range", CLASS_WARRIOR, -32000, 0, 0, 0, false, false, false, 30000, 30000, 0, false},
    };
    for (const hit_case &k : cases) {
        SCOPED_TRACE(k.name);
        ann->pclass = (uint8_t)k.pclass;
        ann->chp = k.chp;
        ann->csp = k.csp;
        ann->martyr = k.martyr;
        ann->tim_manashield = k.manashield;
        // Takes off the amulet of an earlier row, which would otherwise stop every later hit.
        ann->inventory[INVEN_NECK] = object_type();
        if (k.amulet)
            wear(ann, INVEN_NECK, amulet);
        ann->store_num = k.in_store ? 0 : -1;
        // A hit on a dead player does nothing, so a death in one row must not last into the next.
        ann->death = 0;
        // take_hit stores here what reached the hit points. A -1 that survives shows that the hit
        // was turned away before that, while a shield that absorbs everything stores 0.
        ann->deathblow = -1;
        bypass_invuln = k.bypass ? 1 : 0;
        take_hit(1, k.damage, "a test", 0);
        bypass_invuln = 0;
        EXPECT_EQ(ann->deathblow, k.taken);
        EXPECT_EQ(ann->csp, k.csp_after);
        EXPECT_EQ(ann->tim_manashield != 0, k.shield_after);
        // A shield that ends recomputes the hit points; elsewhere the loss
        // shows plainly, held inside the field's range.
        int32_t left = std::max<int32_t>(k.chp - std::max(k.taken, 0), INT16_MIN);
        if (k.shield_after || !k.manashield) {
            EXPECT_EQ(ann->chp, left);
        }
        // Only hit points below 0 kill: 10 - 10 = 0 leaves her alive.
        EXPECT_EQ(ann->death, ann->chp < 0 ? 1 : 0);
    }
}

TEST_F(player_damage, AZeroHitInterruptsAndFlagsTheRedraws)
{
    player_type *bob = fighter("Bob", 22, 22);
    bob->health_who = -1;   // follows Ann's health bar
    ann->resting = 5;
    // Cleared first, so that the redraw flags found afterwards come from this hit.
    ann->redraw = bob->redraw = 0;
    // An old value of 9 shows that a hit of 0 still writes deathblow.
    ann->deathblow = 9;
    take_hit(1, 0, "a test", 0);
    EXPECT_EQ(ann->resting, 0);
    EXPECT_EQ(ann->deathblow, 0);
    EXPECT_TRUE(ann->redraw & PR_HP);
    EXPECT_TRUE(ann->window & PW_PLAYER);
    EXPECT_TRUE(bob->redraw & PR_HEALTH);
    EXPECT_EQ(ann->chp, 50);

    // Life draining does not interrupt; without hit points at all the
    // band is 0 and nothing divides by zero.
    ann->resting = 5;
    ann->mhp = 0;
    ann->chp = 3;
    // The text given as the source is what spares her rest here; the hit itself still takes 3 to
    // 1.
    take_hit(1, 2, "life draining", 0);
    EXPECT_EQ(ann->resting, 5);
    EXPECT_EQ(ann->chp, 1);
}

// The shield either deflects a hit or halves it at random, so many seeded hits are counted and
// both outcomes must be frequent.
TEST_F(player_damage, InvulnerabilityDeflectsOrHalves)
{
    ann->invuln = 10;
    int deflected = 0, halved = 0;
    for (uint32_t seed = 1; seed <= 200; seed++) {
        // Restored each time, because the hit points tell the two outcomes apart: 50 means
        // deflected, and a halved 7 is 3 in whole numbers and leaves 47.
        ann->chp = 50;
        packet_capture cap;
        {
            // The guard gives each hit its own seeded draws and ends with this block, so a failing
            // seed can be run again.
            rand_quick_guard g(seed);
            take_hit(1, 7, "a test", 0);
        }
        std::vector<std::string> said = parse_sent(cap.bytes()).messages;
        if (ann->chp == 50) {
            deflected++;
            EXPECT_EQ(said, std::vector<std::string>{"The attack is fully deflected by the magic shield."});
        } else {
            halved++;
            EXPECT_EQ(ann->chp, 47);
        }
    }
    // The two counts add up to 200, so together these bounds allow 51 to 109 deflected hits.
    EXPECT_GT(deflected, 50);
    EXPECT_GT(halved, 90);
}

TEST_F(player_damage, DeathTextsAndTheWinnersByte)
{
    // Longer than the death texts can hold. They keep 79 characters, and a winner's list entry
    // gives up one more for its closing \x01 byte.
    std::string long_text(100, 'x');
    struct death_case {
        const char *name;
        bool ghost, winner;
        // hit_from is what take_hit is given, died_from the text kept on the player, and list the
        // entry that carries the winner's mark.
        std::string hit_from, died_from, list;
    } cases[] = {
        {"a plain death", false, false, "a cave orc", "a cave orc", "a cave orc"},
        {"a winner", false, true, "a cave orc", "a cave orc", "a cave orc\x01"},
        {"a ghost keeps his list entry", true, false, "a cave orc", "a cave orc", "earlier"},
        {"a long text is cut", false, false, long_text, std::string(79, 'x'), std::string(79, 'x')},
        {"and cut for the winner's byte", false, true, long_text, std::string(79, 'x'),
         std::string(78, 'x') + "\x01"},
        {"a format is only text", false, false, "%s%n%s", "%s%n%s", "%s%n%s"},
    };
    for (const death_case &k : cases) {
        SCOPED_TRACE(k.name);
        // The round before left her dead, and the dead take no more damage, so each case begins
        // anew.
        fresh();
        ann->ghost = k.ghost;
        ann->total_winner = k.winner;
        // This text and the depth of -7 are markers: a ghost's death must leave both alone, and
        // any other death must replace both.
        std::strcpy(ann->died_from_list, "earlier");
        ann->died_from_depth = -7;
        // 5 - 8 gives -3, and the negative value stays on the player after the death.
        ann->chp = 5;
        take_hit(1, 8, k.hit_from.c_str(), 0);
        EXPECT_EQ(ann->death, 1);
        EXPECT_EQ(ann->deathblow, 8);
        EXPECT_EQ(ann->chp, -3);
        EXPECT_EQ(std::string(ann->died_from), k.died_from);
        EXPECT_EQ(std::string(ann->died_from_list), k.list);
        EXPECT_EQ(ann->died_from_depth, k.ghost ? -7 : worldpos_depth(&here));
        // Nothing more touches the dead.
        take_hit(1, 8, "again", 0);
        EXPECT_EQ(ann->chp, -3);
    }
}

// The bond counts only while each of the two holds the other's id, and the attacker's index, not
// the name, has to be the partner's.
TEST_F(player_damage, TheBloodBondPartnersBlowEndsTheDuel)
{
    player_type *bob = fighter("Bob", 22, 22);
    ann->blood_bond = bob->id;
    bob->blood_bond = ann->id;
    bob->chp = 20;
    ann->chp = 4;
    packet_capture cap;
    // 4 - 10 would be a death. The partner's blow ends the duel instead: both return to their full
    // 50 and both bonds are cleared.
    take_hit(1, 10, "Bob", 2);
    EXPECT_EQ(ann->death, 0);
    EXPECT_EQ(ann->chp, 50);
    EXPECT_EQ(bob->chp, 50);
    EXPECT_EQ(ann->blood_bond, 0);
    EXPECT_EQ(bob->blood_bond, 0);
    // Each of the two hears it.
    EXPECT_EQ(occurrences(cap.bytes(), "Bob won the blood bond against Ann."), 2);

    // Anyone else's blow, or a monster's, is a death.
    player_type *cid = fighter("Cid", 24, 24);
    // The duel cleared both bonds, so they are set again. This shows that a bond with Bob gives no
    // protection from player 3.
    ann->blood_bond = bob->id;
    bob->blood_bond = ann->id;
    ann->chp = 4;
    take_hit(1, 10, "Cid", 3);
    EXPECT_EQ(ann->death, 1);
    EXPECT_EQ(std::string(ann->died_from), "Cid");
    (void)cid;
}

TEST_F(player_damage, SanityHits)
{
    // Reduction 2 halves the hit, 7 / 2 = 3, and reduction 1 leaves three quarters of it, 8 * 3 /
    // 4 = 6. The words follow what is left of 100: 49, 24 and 11 are just below a half, a quarter
    // and an eighth.
    struct sanity_case {
        const char *name;
        int reduce, csane, damage, left;
        // A null pointer means that no message is sent. A lower band replaces the words of the
        // higher ones, so at most one is expected.
        const char *said;
    } cases[] = {
        {"halved", 2, 100, 7, 97, nullptr},
        {"three quarters", 1, 100, 8, 94, nullptr},
        {"below a half", 0, 100, 51, 49, "\xffyYou feel insanity creep into your mind.."},
        {"below a quarter", 0, 100, 76, 24, "\xffyYou feel severly disturbed and paranoid.."},
        {"below an eighth", 0, 100, 89, 11, "\xffrYou can hardly suppress screaming out insane laughters!"},
    };
    for (const sanity_case &k : cases) {
        SCOPED_TRACE(k.name);
        ann->msane = 100;
        ann->csane = (int16_t)k.csane;
        ann->reduce_insanity = (int8_t)k.reduce;
        packet_capture cap;
        take_sanity_hit(1, k.damage, "a shade");
        EXPECT_EQ(ann->csane, k.left);
        std::vector<std::string> want;
        if (k.said)
            want.push_back(k.said);
        EXPECT_EQ(parse_sent(cap.bytes()).messages, want);
        EXPECT_TRUE(ann->redraw & PR_SANITY);
    }
    ann->reduce_insanity = 0;
    ann->csane = 3;
    ann->total_winner = 1;
    // 3 - 4 falls below 0 and kills. The death is put down to insanity, and the attacker's name is
    // kept in really_died_from.
    take_sanity_hit(1, 4, "a shade");
    EXPECT_EQ(ann->death, 1);
    // No hit points were taken, so the fatal blow is recorded as 0.
    EXPECT_EQ(ann->deathblow, 0);
    EXPECT_EQ(std::string(ann->died_from), "Insanity");
    EXPECT_EQ(std::string(ann->really_died_from), "a shade");
    EXPECT_EQ(std::string(ann->died_from_list), "Insanity\x01");
}

TEST_F(player_damage, ExperienceHits)
{
    ann->exp = ann->max_exp = 20;
    // With both flags false the drain stops at 0, leaves max_exp alone and cannot kill, although
    // 50 is more than the 20 she has.
    take_xp_hit(1, 50, "Draining", false, false);
    EXPECT_EQ(ann->exp, 0);
    EXPECT_EQ(ann->max_exp, 20);
    EXPECT_EQ(ann->death, 0);

    // A drain past the bottom of the 32-bit range does not wrap into riches.
    ann->exp = -100;
    ann->max_exp = 20;
    // -100 minus this amount lies 99 below the lowest 32-bit value. With both flags true, max_exp
    // is drained as well and the loss is fatal.
    take_xp_hit(1, INT32_MAX, "Black Breath", true, true);
    EXPECT_EQ(ann->exp, 0);
    EXPECT_EQ(ann->max_exp, 0);
    EXPECT_EQ(ann->death, 1);
    EXPECT_EQ(std::string(ann->died_from), "Black Breath");
}

// Element damage: the carried scrolls and potions tell item loss.
class element_damage : public player_damage {
protected:
    int scroll = 0, potion = 0, armour = 0;
    void SetUp() override
    {
        player_damage::SetUp();
        scroll = add_kind("Scroll", TV_SCROLL, 1);
        potion = add_kind("Potion", TV_POTION, 1);
        armour = add_kind("Armour", TV_SOFT_ARMOR, 1);
    }
    // Items lost from full stacks over many hits of the element.
    int lost_over(int (*dam)(int, int, const char *, int), int kind, int attacker)
    {
        int lost = 0;
        // The same 30 seeds serve every call, so two setups compared with each other start from
        // the same draws.
        for (uint32_t seed = 1; seed <= 30; seed++) {
            object_type *o = &ann->inventory[0];
            // The stack is renewed for each hit, so every round can lose up to 99 pieces.
            prepare_object(o, kind);
            o->number = 99;
            rand_quick_guard g(seed);
            dam(1, 100, "x", attacker);
            // If the whole stack is gone, the slot no longer holds this kind and its number means
            // nothing, so all 99 count as lost.
            lost += 99 - (ann->inventory[0].k_idx == kind ? ann->inventory[0].number : 0);
        }
        return lost;
    }
};

struct element_case {
    const char *name;
    // The four element functions share this signature, so one table can drive them all. They
    // return the damage that is left.
    int (*dam)(int, int, const char *, int);
    int16_t reduction;
    bool immune, susceptible, resist, timed;
    int damage, left;
};

TEST_F(element_damage, WhatIsLeftOfTheHit)
{
    // A reduction is a percentage whose cut rounds down: 20 of 51 is 10, leaving 41. Each
    // resistance leaves a third, rounded up, so 10 becomes 4. With both, the 24 of a susceptible
    // player becomes 8 and then 3.
    const element_case cases[] = {
        {"plain acid", acid_dam, 0, false, false, false, false, 10, 10},
        {"a full reduction", fire_dam, 100, false, false, false, false, 50, 0},
        {"a fifth off", cold_dam, 20, false, false, false, false, 51, 41},
        {"a hit of 0", elec_dam, 0, false, false, false, false, 0, 0},
        {"immunity comes first", fire_dam, 0, true, true, false, false, 10, 0},
        {"susceptible", cold_dam, 0, false, true, false, false, 10, 24},
        {"susceptible, then both resistances", fire_dam, 0, false, true, true, true, 10, 3},
        {"lightning the same way", elec_dam, 0, false, true, true, true, 10, 3},
        {"resistance alone", acid_dam, 0, false, false, true, false, 10, 4},
        {"timed resistance alone", elec_dam, 0, false, false, false, true, 11, 4},
    };
    for (const element_case &k : cases) {
        SCOPED_TRACE(k.name);
        // All four elements get the same settings, so a row works for whichever function it names
        // and nothing remains from the row before.
        for (int e = 0; e < 4; e++) {
            int16_t *red[] = {&ann->reduc_acid, &ann->reduc_elec, &ann->reduc_fire, &ann->reduc_cold};
            int8_t *imm[] = {&ann->immune_acid, &ann->immune_elec, &ann->immune_fire, &ann->immune_cold};
            int8_t *sus[] = {&ann->sensible_acid, &ann->sensible_elec, &ann->sensible_fire,
                             &ann->sensible_cold};
            int8_t *res[] = {&ann->resist_acid, &ann->resist_elec, &ann->resist_fire, &ann->resist_cold};
            int16_t *opp[] = {&ann->oppose_acid, &ann->oppose_elec, &ann->oppose_fire, &ann->oppose_cold};
            *red[e] = k.reduction;
            *imm[e] = k.immune;
            *sus[e] = k.susceptible;
            *res[e] = k.resist;
            *opp[e] = k.timed ? 10 : 0;
        }
        ann->chp = 50;
        EXPECT_EQ(k.dam(1, k.damage, "x", 0), k.left);
        EXPECT_EQ(ann->chp, 50);   // the caller takes the hit points
    }
}

TEST_F(element_damage, NothingIsSpoiledWhenNothingIsLeft)
{
    ann->reduc_fire = 100;
    EXPECT_EQ(lost_over(fire_dam, scroll, 0), 0);
    // Taken back to 0, so that immunity alone has to protect the pack in the second half.
    ann->reduc_fire = 0;
    ann->immune_fire = 1;
    EXPECT_EQ(lost_over(fire_dam, scroll, 0), 0);
}

TEST_F(element_damage, ResistanceAloneStillBurnsBothResistancesProtect)
{
    // One resistance still lets a third of the hit through and things burn; it takes the timed one
    // as well to spare the pack.
    ann->resist_fire = 1;
    EXPECT_GT(lost_over(fire_dam, scroll, 0), 0);
    ann->oppose_fire = 10;
    EXPECT_EQ(lost_over(fire_dam, scroll, 0), 0);
}

TEST_F(element_damage, BloodBondDuelsSpareThePackFromFireAndColdOnly)
{
    player_type *bob = fighter("Bob", 22, 22);
    ann->blood_bond = bob->id;
    bob->blood_bond = ann->id;
    EXPECT_EQ(lost_over(fire_dam, scroll, 2), 0);
    EXPECT_EQ(lost_over(cold_dam, potion, 2), 0);
    // Lightning is given wands because the kind has to be one that the element can destroy;
    // otherwise a loss of 0 would say nothing about the duel.
    int wand = add_kind("Wand", TV_WAND, 1);
    EXPECT_GT(lost_over(elec_dam, wand, 2), 0);
    // Only between the two partners.
    EXPECT_GT(lost_over(fire_dam, scroll, 0), 0);
    // With Bob's side cleared the bond runs one way only, and it no longer spares the pack.
    bob->blood_bond = 0;
    EXPECT_GT(lost_over(fire_dam, scroll, 2), 0);
}

TEST_F(element_damage, AcidWearsArmourAtTheChanceOfTheHit)
{
    // The bounds are ten times the chance with some room: 15 in 100 gives about 150 of 1000. The
    // chance comes from the hit before resistance: 60 resisted leaves 20, which alone would mean
    // 15, yet half the hits wear armour down.
    struct armour_case {
        const char *name;
        int damage;
        bool resist, timed;
        int low, high;   // hits worn down in 1000, around chance x 10
    } cases[] = {
        {"below 30: 15", 20, false, false, 110, 190},
        {"45: 33", 45, false, false, 280, 380},
        {"60 on: always", 60, false, false, 1000, 1000},
        {"resisted: a half", 60, true, false, 440, 560},
        {"both: a third", 60, true, true, 280, 390},
    };
    for (const armour_case &k : cases) {
        SCOPED_TRACE(k.name);
        ann->resist_acid = k.resist;
        ann->oppose_acid = k.timed ? 10 : 0;
        // All six armour slots are filled, as a hit may pick any of them. 5000 is more than 1000
        // hits can wear away.
        for (int slot : {INVEN_BODY, INVEN_ARM, INVEN_OUTER, INVEN_HANDS, INVEN_HEAD, INVEN_FEET})
            wear(ann, slot, armour)->to_a = 5000;
        rand_quick_guard g(7);
        for (int i = 0; i < 1000; i++)
            acid_dam(1, k.damage, "x", 0);
        // The losses of all slots are added up: each successful hit takes one point from one
        // piece, so a certain hit gives exactly 1000.
        int worn = 0;
        for (int slot : {INVEN_BODY, INVEN_ARM, INVEN_OUTER, INVEN_HANDS, INVEN_HEAD, INVEN_FEET})
            worn += 5000 - ann->inventory[slot].to_a;
        EXPECT_GE(worn, k.low);
        EXPECT_LE(worn, k.high);
    }
}

} // namespace
