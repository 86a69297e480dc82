/*
 * Grows a random artifact one ability at a time and rates the result as a single number. Each
 * ability comes from a percentage table suited to the item's tval or from a general table; it
 * changes flags or bonuses in the record, which is then tidied of flags that clash or overlap. One
 * pval serves all the flags that depend on it, so an ability that changes pval also changes the
 * strength of earlier ones. Rating only reads the record. The theme resistances for ego powers
 * stand apart and carry a bias from call to call.
 */
#include "object/artifact_abilities.h"

#include "core/rand.h"
#include "object/tval.h"

#include <cstdint>
#include <initializer_list>

// The thresholds and table indexes below take the result to lie from 0 to n - 1.
static int r(int n)
{
    return rand_int(n);
}

// Raising pval: from 0 to 1 .. 3, a negative one now and then lower, a
// positive one most often higher.
static void bump(artifact_type *a)
{
    if (a->pval == 0)
        a->pval = (int16_t)(r(3) + 1);
    else if (a->pval < 0) {
        // A negative pval drops by one half the time and a positive one rises two times in three,
        // so a bump never carries a nonzero value across zero.
        if (r(2) == 0)
            a->pval--;
    } else if (r(3) > 0)
        a->pval++;
}

// The cap works on the shared pval: one raised to 6 by an earlier ability falls to 3 for that
// ability's flags as well. Negative values pass through uncapped.
static void bump_at_most_3(artifact_type *a)
{
    bump(a);
    if (a->pval >= 4)
        a->pval = 3;
}

// A pval of 0 becomes 3 to 10, a positive one rises by one half the time, and a penalty is left
// exactly as it was.
static void speed_bump(artifact_type *a)
{
    if (a->pval < 0)
        return;
    if (a->pval == 0)
        a->pval = (int16_t)(r(8) + 3);
    else if (r(2) == 0)
        a->pval++;
}

uint32_t roll_telepathy(int n)
{
    // Repeated entries set the odds: with n = 29, ESP_UNDEAD takes rolls 5 to 7 and ESP_EVIL rolls
    // 8 to 11. Adding or removing an entry shifts these odds and must keep the size of 29 in step
    // with the checks below.
    int t = r(n);
    static const uint32_t by_roll[29] = {
        ESP_ORC, ESP_TROLL, ESP_DRAGON, ESP_GIANT, ESP_DEMON, ESP_UNDEAD, ESP_UNDEAD, ESP_UNDEAD,
        ESP_EVIL, ESP_EVIL, ESP_EVIL, ESP_EVIL, ESP_ANIMAL, ESP_ANIMAL, ESP_DRAGONRIDER,
        ESP_DRAGONRIDER, ESP_GOOD, ESP_GOOD, ESP_GOOD, ESP_NONLIVING, ESP_NONLIVING, ESP_UNIQUE,
        ESP_UNIQUE, ESP_UNIQUE, ESP_SPIDER, ESP_SPIDER, ESP_ALL, ESP_ALL, ESP_ALL,
    };
    if (n == 27 && t == 26)
        return ESP_ALL;
    // A roll beyond the table gives 0, which sets no flag when it is or-ed into esp.
    return t >= 0 && t < 29 ? by_roll[t] : 0;
}

// A slay with telepathy for its foes four times in five.
static void slay_with_esp(artifact_type *a, uint32_t slay, uint32_t esp)
{
    a->flags1 |= slay;
    if (r(100) < 80)
        a->esp |= esp;
}

// The resistance to the brand's own element comes along three times in four.
static void weapon_brand(artifact_type *a, uint32_t brand, uint32_t res)
{
    a->flags1 |= brand;
    if (r(4) != 0)
        a->flags2 |= res;
}

static void lighten(artifact_type *a)
{
    // Multiplying before dividing keeps the loss to a tenth, with the fraction dropped: 50 becomes
    // 45 and 15 becomes 13. Repeated draws compound, 100 going to 90 and then 81.
    a->weight = (int16_t)(a->weight * 9 / 10);
}

// Both tables list the stats in the same order, so one index finds a stat and its sustain. General
// abilities and the tidying of negative bonuses rely on that pairing.
static const uint32_t stat_flags[6] = {TR1_STR, TR1_INT, TR1_WIS, TR1_DEX, TR1_CON, TR1_CHR};
static const uint32_t sustain_flags[6] = {TR2_SUST_STR, TR2_SUST_INT, TR2_SUST_WIS,
                                          TR2_SUST_DEX, TR2_SUST_CON, TR2_SUST_CHR};

static void mage_staff_ability(artifact_type *a, int g)
{
    // The roll g runs from 0 to 99, so the width of each range is its chance in percent. The last
    // branch takes sixty of the rolls and adds 1 to 5 to pval directly, which can lift a penalty
    // past zero.
    if (g < 5)
        a->flags2 |= TR2_SUST_WIS;
    else if (g < 15)
        a->flags2 |= TR2_SUST_INT;
    else if (g < 25)
        a->flags3 |= TR3_SEE_INVIS;
    else if (g < 35) {
        a->to_d = (int16_t)(a->to_d + r(10) + 2);
        a->to_h = (int16_t)(a->to_h + r(10) + 2);
    } else if (g < 40)
        a->esp |= roll_telepathy(29);
    else
        a->pval = (int16_t)(a->pval + r(5) + 1);
}

static void melee_ability(artifact_type *a, int g)
{
    bool boomerang = a->tval == TV_BOOMERANG;
    if (g < 4) {
        a->flags1 |= TR1_WIS;
        bump(a);
        if (r(2) == 0)
            a->flags2 |= TR2_SUST_WIS;
        if (!boomerang)
            a->flags3 |= TR3_BLESSED;
    } else if (g < 7)
        weapon_brand(a, TR1_BRAND_ACID, TR2_RES_ACID);
    else if (g < 10)
        weapon_brand(a, TR1_BRAND_ELEC, TR2_RES_ELEC);
    else if (g < 14)
        weapon_brand(a, TR1_BRAND_FIRE, TR2_RES_FIRE);
    else if (g < 18)
        weapon_brand(a, TR1_BRAND_COLD, TR2_RES_COLD);
    else if (g < 25) {
        // Two coin flips make the middle result the likeliest: one extra die a quarter of the
        // time, two half of the time and three a quarter of the time.
        int add = r(2);
        add += r(2);
        a->dd = (uint8_t)(a->dd + add + 1);
    } else if (g < 27) {
        a->flags1 |= TR1_KILL_DRAGON;
        a->esp |= ESP_DRAGON;
    } else if (g < 29) {
        a->flags1 |= TR1_KILL_DEMON;
        a->esp |= ESP_DEMON;
    } else if (g < 31) {
        a->flags1 |= TR1_KILL_UNDEAD;
        a->esp |= ESP_UNDEAD;
    } else if (g < 35)
        slay_with_esp(a, TR1_SLAY_DRAGON, ESP_DRAGON);
    else if (g < 39)
        slay_with_esp(a, TR1_SLAY_EVIL, ESP_EVIL);
    else if (g < 43)
        slay_with_esp(a, TR1_SLAY_ANIMAL, ESP_EVIL);
    else if (g < 51) {
        struct pair { uint32_t slay, esp; };
        pair undead = {TR1_SLAY_UNDEAD, ESP_UNDEAD}, demon = {TR1_SLAY_DEMON, ESP_DEMON};
        // Rolls 43 to 46 put undead first and 47 to 50 put demons first. The first slay is
        // certain, the second follows half the time, and each makes its own draw for telepathy.
        pair first = g < 47 ? undead : demon, second = g < 47 ? demon : undead;
        slay_with_esp(a, first.slay, first.esp);
        if (r(2) == 0)
            slay_with_esp(a, second.slay, second.esp);
    } else if (g < 63) {
        struct pair { uint32_t slay, esp; };
        pair orc = {TR1_SLAY_ORC, ESP_ORC}, troll = {TR1_SLAY_TROLL, ESP_TROLL},
             giant = {TR1_SLAY_GIANT, ESP_GIANT};
        pair order[3][3] = {{orc, troll, giant}, {troll, orc, giant}, {giant, orc, troll}};
        // Each row leads with the slay that is certain, and the other two each get a coin flip.
        // For g = 57, (57 - 51) / 4 is 1, so the troll slay is given and orc and giant are drawn.
        const pair *o = order[(g - 51) / 4];
        slay_with_esp(a, o[0].slay, o[0].esp);
        for (int i = 1; i < 3; i++)
            if (r(2) == 0)
                slay_with_esp(a, o[i].slay, o[i].esp);
    } else if (g < 68)
        a->flags3 |= TR3_SEE_INVIS;
    else if (g < 74) {
        // A boomerang takes extra shots here because its rating goes through shots_step, while the
        // other melee weapons get blows or life with pval held to 3.
        if (boomerang)
            a->flags3 |= TR3_XTRA_SHOTS;
        else {
            a->flags1 |= g < 72 ? TR1_BLOWS : TR1_LIFE;
            bump_at_most_3(a);
        }
    } else if (g < 87) {
        a->to_d = (int16_t)(a->to_d + r(10) + 2);
        a->to_h = (int16_t)(a->to_h + r(10) + 2);
    } else if (g < 90)
        a->to_a = (int16_t)(a->to_a + r(3) + 3);
    else if (g < 93) {
        a->flags5 |= TR5_CRIT;
        speed_bump(a);
    } else if (g < 97)
        a->flags1 |= TR1_VAMPIRIC;
    else
        lighten(a);
}

static void missile_ability(artifact_type *a, int g)
{
    static const uint32_t by_four[23] = {
        TR1_BRAND_ACID,  TR1_BRAND_ELEC,   TR1_BRAND_FIRE,   TR1_BRAND_COLD,   TR1_BRAND_POIS,
        TR1_KILL_DRAGON, TR1_KILL_DEMON,   TR1_KILL_UNDEAD,  TR1_SLAY_DRAGON,  TR1_SLAY_DRAGON,
        TR1_SLAY_EVIL,   TR1_SLAY_ANIMAL,  TR1_SLAY_ANIMAL,  TR1_SLAY_UNDEAD,  TR1_SLAY_UNDEAD,
        TR1_SLAY_DEMON,  TR1_SLAY_DEMON,   TR1_SLAY_ORC,     TR1_SLAY_TROLL,   TR1_SLAY_TROLL,
        TR1_SLAY_GIANT,  TR1_SLAY_GIANT,   TR1_VAMPIRIC,
    };
    // Each entry covers four rolls, so g = 30 gives entry 7, TR1_KILL_UNDEAD, and a flag listed
    // twice has eight chances. Rolls 92 to 99 add nothing; without the test they would index past
    // the 23 entries.
    if (g < 92)
        a->flags1 |= by_four[g / 4];
}

static void launcher_ability(artifact_type *a, int g)
{
    if (g < 25) {
        // The test comes before the flag is set, so only a launcher that already had extra shots
        // gains might as well. Setting the flag first would grant both on the first draw. The next
        // branch mirrors this.
        if (a->flags3 & TR3_XTRA_SHOTS)
            a->flags3 |= TR3_XTRA_MIGHT;
        a->flags3 |= TR3_XTRA_SHOTS;
    } else if (g < 50) {
        if (a->flags3 & TR3_XTRA_MIGHT)
            a->flags3 |= TR3_XTRA_SHOTS;
        a->flags3 |= TR3_XTRA_MIGHT;
    } else if (g < 70)
        a->to_h = (int16_t)(a->to_h + r(4) + 4);
    else if (g < 90)
        a->to_d = (int16_t)(a->to_d + r(4) + 4);
    else {
        a->to_h = (int16_t)(a->to_h + r(4) + 4);
        a->to_d = (int16_t)(a->to_d + r(4) + 4);
    }
}

static void boots_ability(artifact_type *a, int g)
{
    if (g < 10)
        a->flags3 |= TR3_FEATHER;
    else if (g < 30)
        a->to_a = (int16_t)(a->to_a + r(5) + 3);
    else if (g < 40)
        a->flags4 |= TR4_FLY;
    else if (g < 50)
        a->flags4 |= TR4_CLIMB;
    else if (g < 80) {
        a->flags1 |= TR1_STEALTH;
        bump(a);
    } else if (g < 90) {
        a->flags1 |= TR1_SPEED;
        speed_bump(a);
    } else
        lighten(a);
}

static void gloves_ability(artifact_type *a, int g)
{
    if (g < 13)
        a->flags2 |= TR2_FREE_ACT;
    else if (g < 21) {
        a->flags1 |= TR1_MANA;
        // Mana starts at 5 to 10 on an unused pval and is bumped otherwise. A value still negative
        // after the bump is replaced by 2, so this draw never leaves mana as a penalty.
        if (a->pval == 0)
            a->pval = (int16_t)(r(6) + 5);
        else
            bump(a);
        if (a->pval < 0)
            a->pval = 2;
    } else if (g < 26)
        a->flags4 |= TR4_AUTO_ID;
    else if (g < 36) {
        a->flags1 |= TR1_DEX;
        bump(a);
    } else if (g < 46) {
        a->flags1 |= TR1_STR;
        bump(a);
    } else if (g < 51) {
        a->flags1 |= TR1_BLOWS;
        // This overwrites pval instead of bumping it: 1 two times in three, else 2. A larger bonus
        // or a penalty shared with other flags is lost.
        a->pval = r(3) == 0 ? 2 : 1;
    } else if (g < 53) {
        a->flags1 |= TR1_LIFE;
        bump_at_most_3(a);
    } else if (g < 58) {
        a->flags5 |= TR5_CRIT;
        speed_bump(a);
    } else if (g < 73) {
        // A record with any of the upper 16 bits of flags1 set gains nothing from this draw.
        // Otherwise the twelve entries are equally likely: a roll of 11 out of 24 gives entry 5,
        // TR1_SLAY_DRAGON.
        if (a->flags1 & 0xFFFF0000u)
            return;
        static const uint32_t by_two[12] = {
            TR1_BRAND_ACID,  TR1_BRAND_ELEC,  TR1_BRAND_FIRE,  TR1_BRAND_COLD,
            TR1_BRAND_POIS,  TR1_SLAY_DRAGON, TR1_SLAY_ANIMAL, TR1_SLAY_UNDEAD,
            TR1_SLAY_DEMON,  TR1_SLAY_ORC,    TR1_SLAY_TROLL,  TR1_SLAY_GIANT,
        };
        a->flags1 |= by_two[r(24) / 2];
    } else if (g < 77)
        a->flags1 |= TR1_VAMPIRIC;
    else if (g < 95)
        a->to_a = (int16_t)(a->to_a + r(5) + 3);
    else {
        // Both bonuses are replaced, not added to, so each ends between 2 and 8 whatever it was
        // before.
        a->to_h = (int16_t)(r(7) + 2);
        a->to_d = (int16_t)(r(7) + 2);
        a->flags3 |= TR3_SHOW_MODS;
    }
}

static void helm_ability(artifact_type *a, int g)
{
    // One entry for each roll from 30 to 43, so every kind has one chance in a hundred; g = 36
    // gives entry 6, ESP_EVIL. The length must match that range of rolls.
    static const uint32_t esp_by_roll[14] = {
        ESP_ORC,  ESP_TROLL, ESP_DRAGON,      ESP_GIANT, ESP_DEMON,     ESP_UNDEAD, ESP_EVIL,
        ESP_ANIMAL, ESP_DRAGONRIDER, ESP_GOOD, ESP_NONLIVING, ESP_UNIQUE, ESP_SPIDER, ESP_ALL,
    };
    if (g < 2) {
        a->flags1 |= TR1_LIFE;
        bump_at_most_3(a);
    } else if (g < 14)
        a->flags2 |= TR2_RES_BLIND;
    else if (g < 17) {
        a->flags1 |= TR1_INFRA;
        // Only an unused pval gets a starting value. One already set, even a negative one, is
        // shared with infravision as it stands; the mana branch below does the same.
        if (a->pval == 0)
            a->pval = (int16_t)(r(2) + 1);
    } else if (g < 20)
        a->flags5 |= TR5_REGEN_MANA;
    else if (g < 22) {
        a->flags1 |= TR1_MANA;
        if (a->pval == 0)
            a->pval = (int16_t)(r(5) + 1);
    } else if (g < 30)
        a->flags4 |= TR4_AUTO_ID;
    else if (g < 44)
        a->esp |= esp_by_roll[g - 30];
    else if (g < 53)
        a->flags3 |= TR3_SEE_INVIS;
    else if (g < 62) {
        a->flags1 |= TR1_WIS;
        bump(a);
    } else if (g < 71) {
        a->flags1 |= TR1_INT;
        bump(a);
    } else if (g < 77)
        a->flags2 |= TR2_RES_CONF;
    else if (g < 81)
        a->flags2 |= TR2_RES_FEAR;
    else
        a->to_a = (int16_t)(a->to_a + r(5) + 3);
}

static void shield_ability(artifact_type *a, int g)
{
    // Drawing a resistance the record already has changes nothing, so a call can leave the shield
    // as it was. The last twenty rolls raise to_a by 3 to 7 and can be drawn repeatedly to effect.
    if (g < 18)
        a->flags2 |= TR2_RES_ACID;
    else if (g < 36)
        a->flags2 |= TR2_RES_ELEC;
    else if (g < 54)
        a->flags2 |= TR2_RES_FIRE;
    else if (g < 72)
        a->flags2 |= TR2_RES_COLD;
    else if (g < 80)
        a->flags5 |= TR5_REFLECT;
    else
        a->to_a = (int16_t)(a->to_a + r(5) + 3);
}

static void cloak_ability(artifact_type *a, int g)
{
    if (g < 20) {
        a->flags3 |= TR3_FEATHER;
        bump(a);
    } else if (g < 28) {
        // A cloak with either aura gains nothing here, so these draws cannot give it both. The
        // aura brings the resistance to its own element with it.
        if (a->flags3 & (TR3_SH_FIRE | TR3_SH_ELEC))
            return;
        if (r(2) != 0) {
            a->flags3 |= TR3_SH_FIRE;
            a->flags2 |= TR2_RES_FIRE;
        } else {
            a->flags3 |= TR3_SH_ELEC;
            a->flags2 |= TR2_RES_ELEC;
        }
    } else if (g < 31)
        a->flags5 |= TR5_INVIS;
    else if (g < 53) {
        a->flags1 |= TR1_STEALTH;
        bump(a);
    } else if (g < 63)
        a->flags2 |= TR2_RES_SHARDS;
    else if (g < 70)
        a->flags4 |= TR4_FLY;
    else
        a->to_a = (int16_t)(a->to_a + r(3) + 3);
}

static void body_armour_ability(artifact_type *a, int g)
{
    if (g < 8) {
        a->flags1 |= TR1_STEALTH;
        bump(a);
    } else if (g < 16)
        a->flags2 |= TR2_HOLD_LIFE;
    else if (g < 22) {
        a->flags1 |= TR1_CON;
        bump(a);
        // The sustain follows the stat half the time. Tidying takes it away again if the shared
        // pval is negative.
        if (r(2) == 0)
            a->flags2 |= TR2_SUST_CON;
    } else if (g < 34)
        a->flags2 |= TR2_RES_ACID;
    else if (g < 46)
        a->flags2 |= TR2_RES_ELEC;
    else if (g < 58)
        a->flags2 |= TR2_RES_FIRE;
    else if (g < 70)
        a->flags2 |= TR2_RES_COLD;
    else if (g < 72) {
        a->flags1 |= TR1_LIFE;
        bump_at_most_3(a);
    } else if (g < 80)
        lighten(a);
    else
        a->to_a = (int16_t)(a->to_a + r(8) + 3);
}

static void dragon_armour_ability(artifact_type *a, int g)
{
    // Half of all rolls fall to the last branch, which raises to_a by only 1 to 4, less than other
    // body armour gets.
    if (g < 15)
        a->flags2 |= TR2_HOLD_LIFE;
    else if (g < 30) {
        a->flags1 |= TR1_CON;
        bump(a);
        if (r(2) == 0)
            a->flags2 |= TR2_SUST_CON;
    } else if (g < 45) {
        a->flags1 |= TR1_STR;
        bump(a);
        if (r(2) == 0)
            a->flags2 |= TR2_SUST_STR;
    } else if (g < 50) {
        a->flags1 |= TR1_LIFE;
        bump_at_most_3(a);
    } else
        a->to_a = (int16_t)(a->to_a + r(4) + 1);
}

static void light_ability(artifact_type *a, int g)
{
    // A new light flag joins those already set instead of replacing them, and the rating adds the
    // value of each.
    if (g < 50)
        a->flags3 |= TR3_LITE1;
    else if (g < 80)
        a->flags4 |= TR4_LITE2;
    else
        a->flags4 |= TR4_LITE3;
    // One roll in five also removes the need for fuel, on top of the light just given: g = 50 sets
    // TR4_LITE2 and clears TR4_FUEL_LITE. The rating counts that flag as -10, so clearing it
    // raises the score.
    if (g % 5 == 0)
        a->flags4 &= ~TR4_FUEL_LITE;
}

static void class_ability(artifact_type *a)
{
    // One roll is passed down and shared by the choice of range and any index derived from it.
    // Kinds without a case, such as rings and amulets, gain nothing.
    int g = r(100);
    switch (a->tval) {
    case TV_MSTAFF: mage_staff_ability(a, g); break;
    case TV_BOOMERANG: case TV_HAFTED: case TV_POLEARM: case TV_SWORD: case TV_AXE:
        melee_ability(a, g); break;
    case TV_SHOT: case TV_ARROW: case TV_BOLT: missile_ability(a, g); break;
    case TV_BOW: launcher_ability(a, g); break;
    case TV_BOOTS: boots_ability(a, g); break;
    case TV_GLOVES: gloves_ability(a, g); break;
    case TV_HELM: case TV_CROWN: helm_ability(a, g); break;
    case TV_SHIELD: shield_ability(a, g); break;
    case TV_CLOAK: cloak_ability(a, g); break;
    case TV_SOFT_ARMOR: case TV_HARD_ARMOR: body_armour_ability(a, g); break;
    case TV_DRAG_ARMOR: dragon_armour_ability(a, g); break;
    case TV_LITE: light_ability(a, g); break;
    default: break;
    }
}

static void general_ability(artifact_type *a)
{
    bool blessable = a->tval == TV_POLEARM || a->tval == TV_SWORD;
    // The 45 rolls are equally likely: 0 to 5 raise a stat, 6 to 9 another pval bonus, 10 to 15
    // give a sustain, 22 to 32 a resistance, and the rest have a case each.
    int roll = r(45);
    if (roll < 6) {
        a->flags1 |= stat_flags[roll];
        bump(a);
        if (r(2) == 0)
            a->flags2 |= sustain_flags[roll];
        if (roll == 2 && blessable)
            a->flags3 |= TR3_BLESSED;
        return;
    }
    if (roll < 10) {
        static const uint32_t by_roll[4] = {TR1_STEALTH, TR1_SEARCH, TR1_INFRA, TR1_SPEED};
        a->flags1 |= by_roll[roll - 6];
        // Speed starts at 3 to 5 on an unused pval, higher than the 1 to 3 that a bump would give.
        if (roll == 9 && a->pval == 0)
            a->pval = (int16_t)(r(3) + 3);
        else
            bump(a);
        return;
    }
    if (roll < 16) {
        // This mirrors the stat rolls: the sustain is certain and the stat comes half the time.
        // Roll 12 is wisdom, which blesses a sword or polearm only when the stat itself was
        // granted.
        int s = roll - 10;
        a->flags2 |= sustain_flags[s];
        if (r(2) == 0) {
            a->flags1 |= stat_flags[s];
            bump(a);
            if (roll == 12 && blessable)
                a->flags3 |= TR3_BLESSED;
        }
        return;
    }
    switch (roll) {
    // The immunities need a second draw, one in three or, for fire, one in four. When it fails,
    // the ability is spent and the record stays unchanged.
    case 16: if (r(3) == 0) a->flags2 |= TR2_IM_ACID; return;
    case 17: if (r(3) == 0) a->flags2 |= TR2_IM_ELEC; return;
    case 18: if (r(4) == 0) a->flags2 |= TR2_IM_FIRE; return;
    case 19: if (r(3) == 0) a->flags2 |= TR2_IM_COLD; return;
    case 20: a->flags2 |= TR2_FREE_ACT; return;
    case 21: a->flags2 |= TR2_HOLD_LIFE; return;
    case 33: if (r(2) == 0) a->flags2 |= TR2_RES_NETHER; return;
    case 34: a->flags2 |= TR2_RES_NEXUS; return;
    case 35: a->flags2 |= TR2_RES_CHAOS; return;
    case 36: if (r(2) == 0) a->flags2 |= TR2_RES_DISEN; return;
    case 37: a->flags3 |= TR3_FEATHER; return;
    case 38: a->flags3 |= TR3_LITE1; return;
    case 39: a->flags3 |= TR3_SEE_INVIS; return;
    case 40: a->esp |= roll_telepathy(29); return;
    case 41: a->flags3 |= TR3_SLOW_DIGEST; return;
    case 42: a->flags5 |= TR5_REGEN_MANA; return;
    case 43: a->flags3 |= TR3_REGEN; return;
    case 44: a->flags3 |= TR3_NO_MAGIC; return;
    default: break;
    }
    static const uint32_t resists[11] = {
        TR2_RES_ACID, TR2_RES_ELEC,  TR2_RES_FIRE, TR2_RES_COLD,  TR2_RES_POIS,  TR2_RES_LITE,
        TR2_RES_DARK, TR2_RES_BLIND, TR2_RES_CONF, TR2_RES_SOUND, TR2_RES_SHARDS,
    };
    // The other rolls have returned by now, so 22 to 32 map to entries 0 to 10; roll 26 gives
    // entry 4, TR2_RES_POIS.
    if (roll >= 22 && roll <= 32)
        a->flags2 |= resists[roll - 22];
}

// Run this after each change to the flags, since a later draw can bring back what an earlier pass
// removed, such as a fire resistance drawn under fire immunity.
void clean_artifact_record(artifact_type *a, bool telepathy)
{
    if (a->flags3 & TR3_AGGRAVATE) {
        a->flags5 &= ~TR5_INVIS;
        a->flags1 &= ~TR1_STEALTH;
    }
    struct pair { uint32_t im, res; };
    static const pair immunities[4] = {{TR2_IM_ACID, TR2_RES_ACID}, {TR2_IM_ELEC, TR2_RES_ELEC},
                                       {TR2_IM_FIRE, TR2_RES_FIRE}, {TR2_IM_COLD, TR2_RES_COLD}};
    for (const pair &p : immunities)
        if (a->flags2 & p.im)
            a->flags2 &= ~p.res;
    // A negative pval lowers the stats flagged in flags1, so their sustains go: with pval -2 and
    // TR1_CON set, TR2_SUST_CON is cleared. Sustains of stats without a flag stay.
    if (a->pval < 0)
        for (int s = 0; s < 6; s++)
            if (a->flags1 & stat_flags[s])
                a->flags2 &= ~sustain_flags[s];
    if (a->flags3 & TR3_CURSED)
        a->flags3 &= ~TR3_BLESSED;
    if (a->flags3 & TR3_DRAIN_EXP)
        a->flags2 &= ~TR2_HOLD_LIFE;
    if (a->flags1 & TR1_KILL_DRAGON)
        a->flags1 &= ~TR1_SLAY_DRAGON;
    if (a->flags1 & TR1_KILL_UNDEAD)
        a->flags1 &= ~TR1_SLAY_UNDEAD;
    if (a->flags1 & TR1_KILL_DEMON)
        a->flags1 &= ~TR1_SLAY_DEMON;
    if (a->flags2 & TR2_RES_CHAOS)
        a->flags2 &= ~TR2_RES_CONF;
    if (!telepathy)
        return;
    if (a->esp & ESP_DRAGON)
        a->esp &= ~ESP_DRAGONRIDER;
    // Evil covers five narrower kinds but leaves dragons alone. ESP_ALL is handled last and
    // replaces the whole word, so the rating counts its 22 without the smaller values.
    if (a->esp & ESP_EVIL)
        a->esp &= ~(ESP_ORC | ESP_TROLL | ESP_GIANT | ESP_DEMON | ESP_UNDEAD);
    if (a->esp & ESP_ALL)
        a->esp = ESP_ALL;
}

void add_artifact_ability(artifact_type *a)
{
    int r1 = r(100);
    // The shift moves the limit for the class table from 50 rolls in a hundred to 52 for
    // boomerangs and bows. Dragon armour has 67, and missiles use that table at every roll.
    if (a->tval == TV_BOOMERANG || a->tval == TV_BOW)
        r1 -= 2;
    bool missile = a->tval >= TV_SHOT && a->tval <= TV_BOLT;
    if (missile || r1 < 50 || (a->tval == TV_DRAG_ARMOR && r1 < 67))
        class_ability(a);
    else
        general_ability(a);
    clean_artifact_record(a, true);
}

// x / n taken away from zero to the next whole number.
static int64_t div_up(int64_t x, int64_t n)
{
    // Integer division cuts toward zero, so a remainder calls for one more step away from it: 7 /
    // 3 gives 3 and -7 / 3 gives -3, while 6 / 3 stays 2. The divisor must be positive.
    int64_t q = x / n;
    if (x % n != 0)
        q += x > 0 ? 1 : -1;
    return q;
}

static int64_t shots_step(const artifact_type *a, int64_t s)
{
    // Extra shots multiply the score so far by twice pval: 10 with pval 2 becomes 40. From 4 up, a
    // flat 20000 swamps every ordinary score instead. A pval of 0 or less changes nothing.
    int p = a->pval;
    if (a->flags3 & TR3_XTRA_SHOTS) {
        if (p >= 4)
            s += 20000;
        else if (p > 0)
            s = 2 * p * s;
    }
    return s;
}

static int64_t weapon_step(const artifact_type *a, const object_kind_type *k, int64_t s)
{
    int p = a->pval;
    // Half the product of dice and sides, rounded up, joins the score before the multipliers, so
    // slays and brands scale it. A level 40 kind starts at 5; 3d5 adds 8 for 13, TR1_SLAY_EVIL
    // makes 19, and TR1_BRAND_FIRE then makes 25. The fraction is dropped at each step, so the
    // order of the table can affect the result.
    s += (a->dd * a->ds + 1) / 2;
    struct mult { uint32_t flag; int num, den; };
    static const mult mults[] = {
        {TR1_KILL_DRAGON, 3, 2},  {TR1_KILL_DEMON, 3, 2},   {TR1_KILL_UNDEAD, 3, 2},
        {TR1_SLAY_EVIL, 3, 2},    {TR1_SLAY_ANIMAL, 4, 3},  {TR1_SLAY_UNDEAD, 4, 3},
        {TR1_SLAY_DRAGON, 4, 3},  {TR1_SLAY_DEMON, 4, 3},   {TR1_SLAY_TROLL, 5, 4},
        {TR1_SLAY_ORC, 5, 4},     {TR1_SLAY_GIANT, 6, 5},   {TR1_BRAND_ACID, 3, 2},
        {TR1_BRAND_ELEC, 3, 2},   {TR1_BRAND_FIRE, 4, 3},   {TR1_BRAND_COLD, 4, 3},
    };
    for (const mult &m : mults)
        if (a->flags1 & m.flag)
            s = s * m.num / m.den;
    s += div_up(a->to_d, 3);
    // Damage past 15 counts extra: a to_d of 18 earns 6 from the line above and (18 - 14) / 2 = 2
    // here.
    if (a->to_d > 15)
        s += (a->to_d - 14) / 2;
    if (a->flags1 & TR1_BLOWS)
        s += 6 * p;
    if (a->flags1 & TR1_LIFE)
        s += 7 * p;
    if (a->flags1 & TR1_TUNNEL)
        s += 3 * p;
    s += div_up(a->to_h, 4);
    // A lighter weapon than its kind gains a point for each full 20 units saved, and a heavier one
    // loses at the same rate. Smaller differences count for nothing.
    if (a->weight != k->weight)
        s += (k->weight - a->weight) / 20;
    return s;
}

struct flag_value {
    int word;  // 1 .. 5 for flags1 .. flags5, 6 for esp
    uint32_t flag;
    int value;
};

// The record's flag words by flag_value::word: a random artifact is rated
// after each of up to 200 draws, each rating walking the whole table.
struct flag_words {
    uint32_t word[7];
    explicit flag_words(const artifact_type *a)
        : word{a->esp, a->flags1, a->flags2, a->flags3, a->flags4, a->flags5, a->esp}
    {
    }
    // Any number outside 1 to 5 reads esp, so no row can index outside the array. The words are
    // copies, so a change to the record after construction is not seen.
    uint32_t of(int w) const { return word[w >= 1 && w <= 5 ? w : 6]; }
};

// These values are added once each, whatever pval is; flags whose worth depends on pval are rated
// in code instead. Overlapping rows add up: fire immunity with fire resistance would score 38, but
// a tidied record no longer has the resistance.
static const flag_value plain_values[] = {
    {2, TR2_SUST_STR, 5}, {2, TR2_SUST_INT, 4}, {2, TR2_SUST_WIS, 4}, {2, TR2_SUST_DEX, 4},
    {2, TR2_SUST_CON, 5}, {2, TR2_SUST_CHR, 1},
    {2, TR2_IM_ACID, 24}, {2, TR2_IM_ELEC, 20}, {2, TR2_IM_FIRE, 32}, {2, TR2_IM_COLD, 24},
    {5, TR5_IM_POISON, 20},
    {2, TR2_RES_FEAR, 4}, {2, TR2_FREE_ACT, 8}, {2, TR2_HOLD_LIFE, 10}, {2, TR2_RES_ACID, 6},
    {2, TR2_RES_ELEC, 6}, {2, TR2_RES_FIRE, 6}, {2, TR2_RES_COLD, 6}, {2, TR2_RES_POIS, 12},
    {2, TR2_RES_LITE, 8}, {2, TR2_RES_DARK, 10}, {2, TR2_RES_BLIND, 10}, {2, TR2_RES_CONF, 8},
    {2, TR2_RES_SOUND, 10}, {2, TR2_RES_SHARDS, 8}, {2, TR2_RES_NETHER, 12},
    {2, TR2_RES_NEXUS, 10}, {2, TR2_RES_CHAOS, 12}, {2, TR2_RES_DISEN, 13},
    {3, TR3_FEATHER, 2}, {3, TR3_LITE1, 2}, {4, TR4_LITE2, 4}, {4, TR4_LITE3, 8},
    {4, TR4_FUEL_LITE, -10}, {3, TR3_SEE_INVIS, 8},
    {6, ESP_ORC, 1}, {6, ESP_TROLL, 1}, {6, ESP_DRAGON, 4}, {6, ESP_GIANT, 2},
    {6, ESP_DEMON, 3}, {6, ESP_UNDEAD, 3}, {6, ESP_EVIL, 14}, {6, ESP_ANIMAL, 3},
    {6, ESP_DRAGONRIDER, 1}, {6, ESP_GOOD, 2}, {6, ESP_NONLIVING, 2}, {6, ESP_UNIQUE, 8},
    {6, ESP_SPIDER, 2}, {6, ESP_ALL, 22},
    {4, TR4_AUTO_ID, 20}, {3, TR3_SLOW_DIGEST, 4}, {3, TR3_REGEN, 8}, {5, TR5_REGEN_MANA, 8},
    {3, TR3_DRAIN_EXP, -16}, {3, TR3_AGGRAVATE, -8}, {3, TR3_BLESSED, 4},
    {3, TR3_CURSED, -4}, {3, TR3_HEAVY_CURSE, -20},
    {5, TR5_INVIS, 20}, {1, TR1_VAMPIRIC, 15}, {5, TR5_REFLECT, 15}, {4, TR4_FLY, 15},
    {4, TR4_CLIMB, 15}, {3, TR3_SH_FIRE, 5}, {3, TR3_SH_ELEC, 5}, {3, TR3_WRAITH, 20},
};

int rate_random_artifact(const artifact_type *a, const object_kind_type *k)
{
    int p = a->pval;
    // An eighth of the kind's level, rounded up: level 0 gives 0, level 1 gives 1 and level 41
    // gives 6.
    int64_t s = (k->level + 7) / 8;
    switch (a->tval) {
    case TV_MSTAFF: case TV_HAFTED: case TV_POLEARM: case TV_SWORD: case TV_AXE:
        s = weapon_step(a, k, s);
        break;
    case TV_BOOMERANG:
        // The shots are applied before the dice are added, so they multiply only the level's share
        // of a boomerang's score.
        s = weapon_step(a, k, shots_step(a, s));
        break;
    case TV_BOW: {
        s += div_up(a->to_d, 2);
        int m = 0;
        switch (a->sval) {
        case 2: case 12: m = 2; break;
        case 13: case 23: m = 3; break;
        case 24: m = 4; break;
        default: break;
        }
        if (a->flags3 & TR3_XTRA_MIGHT) {
            if (p < 4)
                m += p;
            else {
                s += 20000;
                m = 1;
            }
        }
        // Damage counts before this multiplication and to-hit after it. With a kind of level 16, a
        // to_d of 10 and sval 13, the score is (2 + 5) * 3 = 21; might with pval 1 makes the
        // factor 4 and the score 28.
        s *= m;
        s = shots_step(a, s);
        s += div_up(a->to_h, 4);
        if (a->weight < k->weight)
            s += 1;
        break;
    }
    case TV_BOOTS: case TV_GLOVES: case TV_HELM: case TV_CROWN: case TV_SHIELD:
    case TV_CLOAK: case TV_SOFT_ARMOR: case TV_HARD_ARMOR: {
        if (a->flags1 & TR1_BLOWS)
            s += 8 * p;
        if (a->flags1 & TR1_LIFE)
            s += 10 * p;
        static const flag_value slays[] = {
            {1, TR1_SLAY_EVIL, 15},  {1, TR1_SLAY_ANIMAL, 10}, {1, TR1_SLAY_UNDEAD, 13},
            {1, TR1_SLAY_DRAGON, 15}, {1, TR1_SLAY_DEMON, 15}, {1, TR1_SLAY_TROLL, 10},
            {1, TR1_SLAY_ORC, 8},    {1, TR1_SLAY_GIANT, 6},   {1, TR1_BRAND_ACID, 15},
            {1, TR1_BRAND_ELEC, 13}, {1, TR1_BRAND_FIRE, 11},  {1, TR1_BRAND_COLD, 10},
        };
        // Armour has no dice to scale, so a slay or brand is worth a flat amount here instead of a
        // factor.
        for (const flag_value &f : slays)
            if (a->flags1 & f.flag)
                s += f.value;
        s += div_up(a->ac, 5) + div_up(a->to_h, 2) + div_up(a->to_d, 2);
        if (a->weight != k->weight)
            s += (k->weight - a->weight) / 30;
        break;
    }
    case TV_LITE: {
        // A kind that burns fuel scores 35 once the record has any flags4 bit besides the fuel
        // one; everything else in this case scores 25.
        bool fuelled_kind = (k->flags4 & TR4_FUEL_LITE) && k->tval == a->tval && k->sval == a->sval;
        s += (a->flags4 & ~TR4_FUEL_LITE) && fuelled_kind ? 35 : 25;
        break;
    }
    case TV_AMULET: case TV_RING:
        s += a->sval == 5 ? 40 : 20;
        break;
    default:
        break;
    }

    // The steps overlap, so high armour bonuses grow dearer: a to_a of 35 gives 9 + 8 + 3 = 20.
    // Above 40, the 20000 puts the score far beyond ordinary ones.
    s += div_up(a->to_a, 4);
    if (a->to_a > 20)
        s += (a->to_a - 19) / 2;
    if (a->to_a > 30)
        s += (a->to_a - 29) / 2;
    if (a->to_a > 40)
        s += 20000;
    static const uint32_t squared[7] = {TR1_STR, TR1_INT, TR1_WIS, TR1_DEX, TR1_CON,
                                        TR1_STEALTH, TR1_SEARCH};
    // A bonus counts by its square for each flag set, so pval 4 with two of these stats adds 32. A
    // penalty counts only once, -2 giving -2, since squaring would turn it into a gain.
    for (uint32_t f : squared)
        if (a->flags1 & f)
            s += p > 0 ? p * p : p;
    if (a->flags1 & TR1_CHR)
        s += p;
    if (a->flags1 & TR1_INFRA)
        s += div_up(p, 2);
    if (a->flags1 & TR1_SPEED)
        s += 2 * p;
    if (a->flags1 & TR1_MANA)
        s += 2 * p;
    if (a->flags5 & TR5_CRIT)
        s += 2 * p;
    const flag_words words(a);
    for (const flag_value &f : plain_values)
        if (words.of(f.word) & f.flag)
            s += f.value;
    // Immunities together cost more than their separate values: two add 10, three add 20 and four
    // or more add 20020. Poison counts here although its flag lies in another word.
    int immunities = 0;
    for (uint32_t f : {TR2_IM_ACID, TR2_IM_ELEC, TR2_IM_FIRE, TR2_IM_COLD})
        if (a->flags2 & f)
            immunities++;
    if (a->flags5 & TR5_IM_POISON)
        immunities++;
    if (immunities >= 2)
        s += 10;
    if (immunities >= 3)
        s += 10;
    if (immunities >= 4)
        s += 20000;
    if ((a->flags3 & TR3_TELEPORT) && (a->flags3 & TR3_CURSED))
        s -= 20;
    // The sum is kept in 64 bits and pinned to the range of int, so narrowing it cannot change its
    // sign.
    if (s > INT32_MAX)
        return INT32_MAX;
    if (s < INT32_MIN)
        return INT32_MIN;
    return (int)s;
}

void add_theme_ability(artifact_type *a, int n, int *bias)
{
    struct theme { uint32_t res; int bias; };
    // Rows for n = 5 .. 38; a bias of -1 is drawn (poison, fear, confusion,
    // nether and chaos), 0 sets none.
    static const theme themes[34] = {
        {TR2_RES_ACID, 5},    {TR2_RES_ACID, 5},    {TR2_RES_ELEC, 1},   {TR2_RES_ELEC, 1},
        {TR2_RES_FIRE, 3},    {TR2_RES_FIRE, 3},    {TR2_RES_COLD, 4},   {TR2_RES_COLD, 4},
        {TR2_RES_ACID, 5},    {TR2_RES_ELEC, 1},    {TR2_RES_FIRE, 3},   {TR2_RES_COLD, 4},
        {TR2_RES_POIS, -1},   {TR2_RES_POIS, -1},   {TR2_RES_FEAR, -1},  {TR2_RES_FEAR, -1},
        {TR2_RES_LITE, 0},    {TR2_RES_DARK, 0},    {TR2_RES_BLIND, 0},  {TR2_RES_BLIND, 0},
        {TR2_RES_CONF, -1},   {TR2_RES_CONF, -1},   {TR2_RES_SOUND, 0},  {TR2_RES_SOUND, 0},
        {TR2_RES_SHARDS, 0},  {TR2_RES_SHARDS, 0},  {TR2_RES_NETHER, -1}, {TR2_RES_NETHER, -1},
        {TR2_RES_NEXUS, 0},   {TR2_RES_NEXUS, 0},   {TR2_RES_CHAOS, -1}, {TR2_RES_CHAOS, -1},
        {TR2_RES_DISEN, 0},   {TR2_RES_DISEN, 0},
    };
    if (n < 5 || n > 38)
        return;
    const theme &t = themes[n - 5];
    a->flags2 |= t.res;
    // The resistance is already set by now; only the bias is guarded, so the first theme chosen
    // lasts for the whole build.
    if (*bias != 0 || t.bias == 0)
        return;
    if (t.bias > 0) {
        *bias = t.bias;
        return;
    }
    // Only rows with a bias of -1 get here. A failed draw leaves *bias at 0, so a later resistance
    // can still set the theme.
    switch (t.res) {
    case TR2_RES_POIS:
        // The draws are nested, so the odds shrink: bias 2 comes 12 times in 16, 14 twice, 16
        // once, and once none is set.
        if (r(4) != 0)
            *bias = 2;
        else if (r(2) == 0)
            *bias = 14;
        else if (r(2) == 0)
            *bias = 16;
        break;
    case TR2_RES_FEAR:
        if (r(3) == 0)
            *bias = 18;
        break;
    case TR2_RES_CONF:
        if (r(6) == 0)
            *bias = 12;
        break;
    case TR2_RES_NETHER:
        if (r(3) == 0)
            *bias = 14;
        break;
    case TR2_RES_CHAOS:
        if (r(2) == 0)
            *bias = 12;
        break;
    default:
        break;
    }
}
