/*
 * Turns a character's stats, skills and worn items into blows, shots, to-hit, to-dam, armour and
 * speed, then uses the results to roll hits, criticals and brand or slay damage. The three apply
 * functions change the player record in place and build on each other: the armour step sets the
 * cumber flags, the weapon step reads them and sets the heavy, awkward and icky flags, and the
 * final step adds stat tables, reports changed flags and applies the caps. They add to fields that
 * must already hold fresh base values, so one rebuild runs each of them once, in that order. The
 * damage functions read the finished record, above all to_h and xtra_crit, do their sums in 64
 * bits and return a result held to 16 bits.
 */
#include "player/combat.h"

#include "core/message.h"
#include "core/rand.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/tval.h"
#include "player/bonuses.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "player/timed.h"

#include <cstdio>
#include <cstring>
#include <string>

// Rows are the strength power 0..11, columns the dexterity index 0..11. Both must be clamped
// before the lookup.
const uint8_t blows_table[12][12] = {
    {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3},
    {1, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4},
    {1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5},
    {1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5},
    {1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5},
    {2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5, 6},
    {2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5, 6},
    {2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 6},
    {3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6},
    {3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6},
    {3, 3, 4, 4, 4, 4, 5, 5, 5, 6, 6, 6},
    {3, 3, 4, 4, 4, 4, 5, 5, 6, 6, 6, 7},
};

// Indexed by pclass. count_weapon_blows uses row 0 for a class number of 12 or more, so a new
// class needs its own row and a wider bound there.
const class_blows_type class_blows_table[12] = {
    {4, 30, 5}, // Adventurer
    {6, 30, 5}, // Warrior
    {1, 40, 2}, // Istar
    {4, 35, 4}, // Priest
    {5, 30, 4}, // Rogue
    {4, 30, 4}, // Mimic
    {3, 30, 3}, // Archer
    {5, 35, 5}, // Paladin
    {5, 35, 4}, // Ranger
    {4, 35, 4}, // Druid
    {4, 35, 4}, // Shaman
    {3, 40, 4}, // Runemaster
};

// Holds an index to 0..37, so that a stat table of 38 entries is not read outside its ends.
static int clamp_index(int i)
{
    return i < 0 ? 0 : (i > STAT_TABLE_SIZE - 1 ? STAT_TABLE_SIZE - 1 : i);
}

// The table index of one stat, clamped, so a stale or wild stat_ind still gives a valid entry.
static int sind(const player_type *p, int stat)
{
    return clamp_index(p->stat_ind[stat]);
}

// Null when the kind table is absent or the kind number lies outside 1..MAX_K_IDX - 1; callers
// test for null before they read flags or weight.
static const object_kind_type *kind_of(const object_type *o)
{
    if (!k_info || o->k_idx <= 0 || o->k_idx >= MAX_K_IDX)
        return nullptr;
    return &k_info[o->k_idx];
}

// A kind number of 0 marks an empty slot.
static bool filled(const player_type *p, int slot)
{
    return p->inventory[slot].k_idx != 0;
}

// get_object_flags fills six words at once; the other five are dropped here.
static void object_flags4(const object_type *o, uint32_t *f4)
{
    uint32_t f1, f2, f3, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, f4, &f5, &esp);
}

// Divides strength by weight to get a row, takes the column from dexterity, caps the result by
// class, then adds skill and zeal. With blow power 60, multiplier 5 and weight 150 the row is 300
// / 150 = 2; dexterity column 3 then gives 2 blows. A missing player or weapon gives 1.
int count_weapon_blows(int Ind, const object_type *weapon)
{
    player_type *p = player_at_index(Ind);
    if (!p || !weapon)
        return 1;
    int cls = p->pclass < 12 ? p->pclass : 0;
    const class_blows_type *c = &class_blows_table[cls];

    int w = weapon->weight;
    const object_kind_type *k = kind_of(weapon);
    // With the shield arm free, a weapon that can be held in two hands counts as two thirds of its
    // weight: 150 becomes 100, which raises the power. The flags come from the kind, not from the
    // single object.
    if (!filled(p, INVEN_ARM) && k && (k->flags4 & (TR4_SHOULD2H | TR4_MUST2H | TR4_COULD2H)))
        w = w * 2 / 3;
    // Applied after the two-hand reduction, so a light grip can't get below the class minimum. It
    // also keeps the divisor of the power above zero.
    if (w < c->min_weight)
        w = c->min_weight;

    // The table holds bytes, which end at 255, so the entry 240 is read as 266.
    int s = blow_power_table[sind(p, A_STR)];
    if (s == 240)
        s = 266;
    // Power selects the row, so it is held to 0..11 from both sides before the lookup.
    int power = s * c->multiplier / w;
    if (power > 11)
        power = 11;
    if (power < 0)
        power = 0;
    int dex = blow_speed_table[sind(p, A_DEX)];
    if (dex > 11)
        dex = 11;

    int b = blows_table[power][dex];
    // The class cap binds only the table result; what is added further down may exceed it.
    if (b > c->max_blows)
        b = c->max_blows;
    if (b == 0)
        b = 1;

    // Skill and zeal come after the cap, so a trained character can pass the class maximum.
    b += player_skill_scaled(p, melee_weapon_skill(p), 2);
    if (p->zeal) {
        // Zeal adds one blow per 10 points, held to 1..3: a power of 5 gives 1, 25 gives 2 and 80
        // gives 3.
        int z = p->zeal_power / 10;
        b += z < 1 ? 1 : (z > 3 ? 3 : z);
    }
    return b;
}

// The skill that governs the launcher slot: -1 when it is empty, 0 when no skill fits. Neither is
// a real skill for lvl and scaled, which turn both into a bonus of 0.
int launcher_skill(const player_type *p)
{
    const object_type *o = &p->inventory[INVEN_BOW];
    if (!o->k_idx)
        return -1;
    // Tested before the sval, because a boomerang is told apart by its tval alone.
    if (o->tval == TV_BOOMERANG)
        return SKILL_BOOMERANG;
    // The tens of the sval name the launcher family: 2 falls in group 0, 12 and 13 in group 1, 23
    // and 24 in group 2.
    switch (o->sval / 10) {
    case 0:
        return SKILL_SLING;
    case 1:
        return SKILL_BOW;
    case 2:
        return SKILL_XBOW;
    default:
        return 0;
    }
}

// The weapon skill by tval, or 0 for an empty hand and for a tval outside 21..24. Callers that go
// through lvl then get no bonus.
int melee_weapon_skill(const player_type *p)
{
    const object_type *o = &p->inventory[INVEN_WIELD];
    if (!o->k_idx)
        return 0;
    switch (o->tval) {
    case 21:
        return SKILL_HAFTED;
    case 22:
        return SKILL_POLEARM;
    case 23:
        return SKILL_SWORD;
    case 24:
        return SKILL_AXE;
    default:
        return 0;
    }
}

// Sums six armour slots. The wielded weapon, the launcher and the digging tool are left out, so
// their weight does not count as armour.
int armour_weight(const player_type *p)
{
    static const int slots[] = {INVEN_BODY, INVEN_OUTER, INVEN_ARM, INVEN_HEAD, INVEN_HANDS,
                                INVEN_FEET};
    int w = 0;
    for (int s : slots)
        if (p->inventory[s].k_idx)
            w += p->inventory[s].weight;
    return w;
}

// Guards the skill lookup: the 0 and -1 that the weapon and launcher functions return for "no
// skill" give level 0.
static int lvl(const player_type *p, int skill)
{
    return skill > 0 ? player_skill_level(p, skill) : 0;
}

// The same guard for a skill value stretched to a given scale.
static int scaled(const player_type *p, int skill, int scale)
{
    return skill > 0 ? player_skill_scaled(p, skill, scale) : 0;
}

// Martial-arts armour of one slot: the full base bonus when empty, a share
// of it when what is worn stays within the allowance.
static int unarmed_slot_bonus(const player_type *p, int slot, int k, int allowance, bool allowed)
{
    // The caller clears allowed while its formula would still give zero or less, as (f - 13) / 6
    // does for a low f, so a weak skill can't lower the armour.
    if (!allowed)
        return 0;
    const object_type *o = &p->inventory[slot];
    if (!o->k_idx)
        return k;
    // The bonus shrinks in a straight line with the weight worn: k 45, allowance 80 and weight 20
    // give 45 * 60 / 80 = 33. At the full allowance nothing is left. The test for a positive
    // allowance also prevents a division by zero.
    if (allowance > 0 && allowance >= o->weight)
        return k * (allowance - o->weight) / allowance;
    return 0;
}

// W is the weight of the armour worn. total_weight must already be known, and pspeed, skill_stl,
// to_a and dis_to_a must hold their values so far, since this adds to them.
void apply_armour_and_martial_arts(int Ind, int W)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;

    // The free weight is 100 plus six times the strength limit plus the combat skill share. The
    // division by 10 forgives an excess below 10: with a limit of 30 and no skill, 280 is free,
    // 289 still passes and 290 cumbers.
    p->cumber_armor = (W - scaled(p, SKILL_COMBAT, 300) -
                       weight_limit_table[sind(p, A_STR)] * 6 - 100) / 10 > 0;

    int ma = lvl(p, SKILL_MARTIAL_ARTS);
    // Only a trained character can be strained. The allowance is 50 plus the skill share, and
    // apply_weapon_and_skills repeats the same sum to halve the blows, so the two must change
    // together.
    p->cumber_martial = ma != 0 && scaled(p, SKILL_MARTIAL_ARTS, 200) + 50 < W;
    // The old value remembers what the player was last told, so the message appears on a change
    // and not at each rebuild.
    if (p->cumber_martial != p->old_cumber_martial) {
        msg_print(Ind, p->cumber_martial
                           ? "\xffoThe weight of your armor strains your martial arts performance."
                           : "\xffgYour armor is comfortable for using martial arts.");
        p->old_cumber_martial = (uint8_t)p->cumber_martial;
    }
    // Leaving here keeps cumber_weight and its old value as they were, and no backpack message is
    // sent.
    if (!ma || p->cumber_martial)
        return;

    // m is the speed and stealth gain, which the backpack can eat up.
    int m = scaled(p, SKILL_MARTIAL_ARTS, 6);
    if (m) {
        int L = carry_limit_table[sind(p, A_STR)];
        // Total weight up to L * 20 is free, then each L * 10 costs a point. With L = 30 and a
        // weight of 1200, the 600 above the limit cost 600 / 300 = 2 points, so a gain of 6 falls
        // to 4.
        if (p->total_weight > L * 20)
            m -= (p->total_weight - L * 20) / (L * 10);
        // Once the load has eaten the whole gain, the character counts as burdened and gets none
        // of the abilities in the other branch.
        if (m < 1) {
            p->cumber_weight = 1;
        } else {
            p->cumber_weight = 0;
            // These tests use the skill level, not m, so the abilities start at levels 10, 15, 20,
            // 25, 30, 40 and 50. They only set flags to 1; losing one relies on the flags being
            // zeroed before the rebuild.
            if (ma > 9)
                p->feather_fall = 1;
            if (ma > 14)
                p->resist_fear = 1;
            if (ma > 19)
                p->resist_conf = 1;
            if (ma > 24)
                p->free_act = 1;
            if (ma > 29)
                p->can_swim = 1;
            if (ma > 39)
                p->climb = 1;
            if (ma > 49)
                p->fly = 1;
            // Lightness is judged by the weight of the kind, not of the single object. An item
            // whose kind can't be found counts as too heavy.
            const object_kind_type *ka = kind_of(&p->inventory[INVEN_ARM]);
            const object_kind_type *kb = kind_of(&p->inventory[INVEN_BOW]);
            const object_kind_type *kw = kind_of(&p->inventory[INVEN_WIELD]);
            bool light_arm = !filled(p, INVEN_ARM) || (ka && ka->weight <= 99);
            bool light_bow = !filled(p, INVEN_BOW) || (kb && kb->weight <= 149);
            bool light_wield = !filled(p, INVEN_WIELD) || (kw && kw->weight <= 149);
            // All three slots must be empty or light. The stealth added here is later held to 30
            // by apply_final_limits.
            if (light_arm && light_bow && light_wield) {
                p->pspeed = (int16_t)(p->pspeed + m);
                p->skill_stl = (int16_t)(p->skill_stl + m);
            }
        }
        if (p->cumber_weight != p->old_cumber_weight) {
            msg_print(Ind, p->cumber_weight ? "\xffRYou can't move freely due to your backpack weight."
                                            : "\xffgYour backpack is very comfortable to wear.");
            p->old_cumber_weight = (uint8_t)p->cumber_weight;
        }
    }

    // The armour bonus asks for more than the speed bonus: weapon and launcher slots must be
    // empty, however light the items would be.
    if (!filled(p, INVEN_BOW) && !filled(p, INVEN_WIELD) && !p->cumber_weight) {
        // With f = 60 and all six slots empty the shares are 45 for the body, 7 outer, 8 arm, 9
        // head, 15 hands and 10 feet, 94 in total.
        int f = scaled(p, SKILL_MARTIAL_ARTS, 60);
        int bonus = 0;
        bonus += unarmed_slot_bonus(p, INVEN_BODY, f * 3 / 4, scaled(p, SKILL_MARTIAL_ARTS, 80),
                                    true);
        bonus += unarmed_slot_bonus(p, INVEN_OUTER, (f - 13) / 6,
                                    scaled(p, SKILL_MARTIAL_ARTS, 40), f > 15);
        bonus += unarmed_slot_bonus(p, INVEN_ARM, (f - 8) / 6, scaled(p, SKILL_MARTIAL_ARTS, 30),
                                    f > 10);
        bonus += unarmed_slot_bonus(p, INVEN_HEAD, (f - 2) / 6, scaled(p, SKILL_MARTIAL_ARTS, 50),
                                    f > 4);
        bonus += unarmed_slot_bonus(p, INVEN_HANDS, f / 4, scaled(p, SKILL_MARTIAL_ARTS, 20), true);
        bonus += unarmed_slot_bonus(p, INVEN_FEET, f / 6, scaled(p, SKILL_MARTIAL_ARTS, 45), true);
        // The same sum goes to the real and the displayed armour, so the player sees this bonus in
        // full.
        p->to_a = (int16_t)(p->to_a + bonus);
        p->dis_to_a = (int16_t)(p->dis_to_a + bonus);
    }
}

// Cuts a bonus but leaves a penalty whole: 10 becomes 6, -9 stays -9. Without the test, a handicap
// would ease a bad value.
static int16_t two_thirds_if_positive(int16_t v)
{
    return v > 0 ? (int16_t)(v * 2 / 3) : v;
}

// The order of the steps decides what a cut touches. Skill bonuses come in before the shield and
// priest cuts and are reduced by them, while the combat and mastery bonuses come after the cut for
// cumbersome armour and escape it.
void apply_weapon_and_skills(int Ind, int W, int extra_shots, int extra_spells)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    int T = weight_limit_table[sind(p, A_STR)];

    // Launcher.
    p->heavy_shoot = 0;
    if (filled(p, INVEN_BOW)) {
        const object_type *bow = &p->inventory[INVEN_BOW];
        // Weights are compared in tens. With T = 15 and a bow of weight 200 the penalty is (15 -
        // 20) * 2 = -10.
        if (T < bow->weight / 10) {
            int pen = (T - bow->weight / 10) * 2;
            p->to_h = (int16_t)(p->to_h + pen);
            p->dis_to_h = (int16_t)(p->dis_to_h + pen);
            // A bow that is too heavy skips the whole other branch: no ammunition type is chosen,
            // and neither skill bonuses nor extra shots are added.
            p->heavy_shoot = 1;
        } else {
            int s = launcher_skill(p);
            // The ammunition type follows the sval; one that is not listed sets it to 0.
            switch (bow->sval) {
            case 2:
                p->tval_ammo = 16;
                break;
            case 12:
            case 13:
                p->tval_ammo = 17;
                break;
            case 23:
            case 24:
                p->tval_ammo = 18;
                break;
            default:
                p->tval_ammo = 0;
                break;
            }
            p->to_h_ranged = (int16_t)(p->to_h_ranged + scaled(p, s, 25));
            p->to_d_ranged = (int16_t)(p->to_d_ranged + scaled(p, SKILL_ARCHERY, 10));
            if (s == SKILL_BOOMERANG) {
                int v = scaled(p, SKILL_BOOMERANG, 500);
                // Each comparison adds 0 or 1, so a value of 340 gives two extra shots and 500
                // gives three.
                p->num_fire = (int16_t)(p->num_fire + (v > 499) + (v > 332) + (v > 165));
            } else if (s == SKILL_BOW) {
                // One extra shot per full 125 points, four at 500.
                p->num_fire = (int16_t)(p->num_fire + scaled(p, SKILL_BOW, 500) / 125);
            } else if (s == SKILL_XBOW) {
                // The same step count feeds both shots and might, so a crossbow gains fewer shots
                // than a bow but hits harder.
                int v = scaled(p, SKILL_XBOW, 500) / 250;
                p->num_fire = (int16_t)(p->num_fire + v);
                p->xtra_might = (uint8_t)(p->xtra_might + v);
            } else if (s == SKILL_SLING) {
                p->num_fire = (int16_t)(p->num_fire + scaled(p, SKILL_SLING, 500) / 100);
            }
            // One more point of might for each 50 levels of whichever launcher skill applies.
            p->xtra_might = (uint8_t)(p->xtra_might + lvl(p, s) / 50);
            if (s == SKILL_BOOMERANG)
                p->to_d_ranged = (int16_t)(p->to_d_ranged + scaled(p, SKILL_BOOMERANG, 20));
            // Extra shots may be negative; a launcher that can be used still fires at least once.
            int shots = p->num_fire + extra_shots;
            p->num_fire = (int16_t)(shots < 1 ? 1 : shots);
        }
    }

    p->num_spell = (int16_t)(p->num_spell + extra_spells);

    // Digging tool.
    const object_type *tool = &p->inventory[INVEN_TOOL];
    if (tool->k_idx && tool->tval == TV_DIGGING) {
        p->skill_dig = (int16_t)(p->skill_dig + tool->weight / 10 + tool->to_h + tool->to_d);
        // The digging skill multiplies everything gathered so far, not just the tool: 20 with a
        // share of 150 becomes 20 + 30 = 50. The strength table is added later, in
        // apply_final_limits, and is not multiplied.
        p->skill_dig = (int16_t)(p->skill_dig + p->skill_dig * scaled(p, SKILL_DIG, 300) / 100);
    }

    // Weapon.
    p->heavy_wield = 0;
    if (filled(p, INVEN_WIELD)) {
        const object_type *w = &p->inventory[INVEN_WIELD];
        // The same test as for the launcher. A weapon that is too heavy keeps the num_blow it came
        // with and gets no weapon skill.
        if (T < w->weight / 10) {
            int pen = (T - w->weight / 10) * 2;
            p->to_h = (int16_t)(p->to_h + pen);
            p->dis_to_h = (int16_t)(p->dis_to_h + pen);
            p->heavy_wield = 1;
        } else {
            // This replaces num_blow, it does not add to it. The extra blows from items come on
            // top of the class cap.
            p->num_blow = (int16_t)(count_weapon_blows(Ind, w) + p->extra_blows);
            int k = melee_weapon_skill(p);
            p->to_h_melee = (int16_t)(p->to_h_melee + lvl(p, k));
            p->to_d_melee = (int16_t)(p->to_d_melee + lvl(p, k) / 2);
        }
    }

    // Martial-arts blows.
    if (lvl(p, SKILL_MARTIAL_ARTS) && !filled(p, INVEN_WIELD) && !filled(p, INVEN_BOW)) {
        // Blows grow in steps of this value: 45 gives 2 + 4 = 6 and 50 gives 7, before the one
        // blow added below.
        int a = scaled(p, SKILL_MARTIAL_ARTS, 50);
        int blows = a > 0 ? 1 : 0;
        if (a > 9)
            blows = 2;
        blows += (a > 19) + (a > 29) + (a > 39) + (a > 44) + (a > 49);
        bool heavy = scaled(p, SKILL_MARTIAL_ARTS, 200) + 50 < W;
        // Halved before extra_blows and the fixed blow are added, so heavy armour costs trained
        // blows but not those from items.
        if (heavy)
            blows /= 2;
        blows += p->extra_blows + 1;
        if (!heavy) {
            // Dexterity enters as stat_cur itself, not through a table index.
            p->to_h_melee = (int16_t)(p->to_h_melee + a * 3 / 2 + p->stat_cur[A_DEX] / 5);
            // The middle term fades as the skill grows: a = 1 gives 0 - 19 + 20 = 1, a = 40 gives
            // 13 - 6 + 20 = 27.
            p->to_d_melee = (int16_t)(p->to_d_melee + a / 3 - 400 / (a + 20) + 20);
        }
        // Zeal is repeated here because bare-handed blows do not pass through count_weapon_blows.
        if (p->zeal) {
            int z = p->zeal_power / 10;
            blows += z < 1 ? 1 : (z > 3 ? 3 : z);
        }
        p->num_blow = (int16_t)blows;
    } else if (p->cumber_armor) {
        // Reached only by those who do not fight by martial arts. The combat and mastery bonuses
        // added further down are not cut.
        p->to_h_melee = two_thirds_if_positive(p->to_h_melee);
    }

    // Speed from skills; the event words add nothing outside a tournament.
    p->pspeed = (int16_t)(p->pspeed + scaled(p, SKILL_SNEAKINESS, p->cumber_armor ? 4 : 7));
    // Hard mode halves what lies above 110, so 130 becomes 120 and slower characters lose nothing.
    // It must follow the skill bonuses to reach them.
    if ((p->mode & MODE_HARD) && p->pspeed > 110)
        p->pspeed = (int16_t)((p->pspeed - 110) / 2 + 110);
    p->redraw |= PR_SPEED | PR_EXTRA;

    // Hard mode takes one blow but leaves the last one.
    if ((p->mode & MODE_HARD) && p->num_blow > 1)
        p->num_blow--;
    // A form whose body_parts[0] is zero gets a single blow while the weapon slot is filled,
    // whatever was reckoned above.
    if (filled(p, INVEN_WIELD) && r_info && p->body_monster >= 0 &&
        p->body_monster < MAX_R_IDX && !r_info[p->body_monster].body_parts[0] &&
        p->num_blow > 1)
        p->num_blow = 1;

    // Combat skills.
    if (lvl(p, SKILL_COMBAT)) {
        // The combat skill helps melee and ranged to-hit alike, but damage only in melee.
        int v = scaled(p, SKILL_COMBAT, 10);
        p->to_h_melee = (int16_t)(p->to_h_melee + v);
        p->to_h_ranged = (int16_t)(p->to_h_ranged + v);
        p->to_d_melee = (int16_t)(p->to_d_melee + v);
    }
    // Mastery counts only with a weapon in hand; bare-handed fighters get nothing from it here.
    if (lvl(p, SKILL_MASTERY) && filled(p, INVEN_WIELD)) {
        p->to_h_melee = (int16_t)(p->to_h_melee + lvl(p, SKILL_MASTERY) / 3);
        p->to_d_melee = (int16_t)(p->to_d_melee + lvl(p, SKILL_MASTERY) / 5);
    }

    // Dodging.
    if (lvl(p, SKILL_DODGE)) {
        // The handicaps add up: a stun of 60 together with confusion costs 50.
        int pen = 0;
        if (p->stun > 50)
            pen += 25;
        else if (p->stun > 0)
            pen += 15;
        if (p->confused)
            pen += 25;
        if (p->image)
            pen += 10;
        if (p->blind)
            pen += 20;
        // Large enough to push the dodge level down to the floor of 0.
        if (p->paralyzed)
            pen += 1000;
        // A share of 120 with armour of 30 and a total weight of 2000 gives 120 - 30 - 20 = 70
        // when nothing else hinders. An untrained character does not get here, so dodge_level then
        // keeps its incoming value.
        int d = scaled(p, SKILL_DODGE, 150) - W - p->total_weight / 100 - pen;
        p->dodge_level = (int16_t)(d < 0 ? 0 : d);
    }

    // Two hands and shields.
    p->icky_wield = p->awkward_wield = p->easy_wield = p->awkward_shoot = 0;
    if (filled(p, INVEN_WIELD)) {
        uint32_t f4 = 0;
        object_flags4(&p->inventory[INVEN_WIELD], &f4);
        // These flags come from the object itself. Only bonuses are cut, so penalties keep their
        // full size.
        if (filled(p, INVEN_ARM) && (f4 & TR4_SHOULD2H)) {
            p->to_h = two_thirds_if_positive(p->to_h);
            p->to_d = two_thirds_if_positive(p->to_d);
            p->dis_to_h = two_thirds_if_positive(p->dis_to_h);
            p->dis_to_d = two_thirds_if_positive(p->dis_to_d);
            p->to_h_melee = two_thirds_if_positive(p->to_h_melee);
            p->to_d_melee = two_thirds_if_positive(p->to_d_melee);
            p->awkward_wield = 1;
        }
        // Only a mark for the message; the gain in blows comes from the lower weight in
        // count_weapon_blows.
        if (!filled(p, INVEN_ARM) && (f4 & TR4_COULD2H))
            p->easy_wield = 1;
    }
    if (filled(p, INVEN_BOW) && filled(p, INVEN_ARM)) {
        p->awkward_shoot = 1;
        // Halves penalties as well, rounding toward zero: 15 becomes 7 and -7 becomes -3.
        p->to_h_ranged = (int16_t)(p->to_h_ranged / 2);
    }
    // Priests are at ease with tval 21; the other three weapon classes cost them two fifths unless
    // bless_blade is set. This comes on top of the shield cut: 45 falls to 30 and then to 18.
    if (p->pclass == CLASS_PRIEST && filled(p, INVEN_WIELD) && !p->bless_blade) {
        int tv = p->inventory[INVEN_WIELD].tval;
        if (tv == 22 || tv == 23 || tv == 24) {
            p->icky_wield = 1;
            p->to_h = (int16_t)(p->to_h * 3 / 5);
            p->to_d = (int16_t)(p->to_d * 3 / 5);
            p->to_h_melee = (int16_t)(p->to_h_melee * 3 / 5);
            p->to_d_melee = (int16_t)(p->to_d_melee * 3 / 5);
            p->dis_to_h = (int16_t)(p->dis_to_h * 3 / 5);
            p->dis_to_d = (int16_t)(p->dis_to_d * 3 / 5);
        }
    }
}

// The message for a flag that changed: its now-1 text, or the now-0 text for
// a filled or an empty slot (null: nothing to say).
static void tell_change(int Ind, int8_t now, uint8_t *old, bool slot_filled, const char *on,
                        const char *off_filled, const char *off_empty)
{
    // The flag is signed and its remembered value unsigned, so both are compared as bytes.
    if ((uint8_t)now == *old)
        return;
    const char *text = now ? on : (slot_filled ? off_filled : off_empty);
    // With no text the change passes in silence, but the old value is still updated, so it is not
    // reported later.
    if (text)
        msg_print(Ind, text);
    *old = (uint8_t)now;
}

// A curve with falling gains: 0 gives 65 - 65 = 0, 10 gives 65 - 39 = 26, 50 gives 65 - 15 = 50,
// and no input gets past 65.
int16_t critical_bonus(int x)
{
    // A negative bonus would make the divisor reach zero at -15.
    if (x < 0)
        x = 0;
    return (int16_t)(65 - 975 / (x + 15));
}

// The two start values are the displayed bonuses from before the rebuild, used only to see whether
// they must be redrawn. Running this twice on one record would add the tables again and put
// xtra_crit through its curve a second time.
void apply_final_limits(int Ind, int16_t start_dis_to_h, int16_t start_dis_to_d)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // A class number beyond the table falls back to row 0.
    const player_class_type *c = &class_table[p->pclass < MAX_CLASS ? p->pclass : 0];
    int str = sind(p, A_STR), dex = sind(p, A_DEX), inte = sind(p, A_INT), wis = sind(p, A_WIS);

    // Stat-table bonuses.
    int ac = armour_table[dex] - 128;
    p->to_a = (int16_t)(p->to_a + ac);
    p->dis_to_a = (int16_t)(p->dis_to_a + ac);
    p->to_d_melee = (int16_t)(p->to_d_melee + damage_table[str] - 128);
    // The dexterity percentage scales what has been gathered, then half the strength adjustment
    // comes on top unscaled: 40 at 110 percent with a stored 138 gives 44 + 5 = 49.
    p->to_h_melee = (int16_t)(p->to_h_melee * hit_percent_table[dex] / 100 +
                              (melee_hit_table[str] - 128) / 2);
    // Ranged to-hit gets the dexterity percentage but no strength adjustment.
    p->to_h_ranged = (int16_t)(p->to_h_ranged * hit_percent_table[dex] / 100);
    if (p->dis_to_h != start_dis_to_h || p->dis_to_d != start_dis_to_d)
        p->redraw |= PR_PLUSSES;

    // Skills from stats and class.
    p->skill_stl = (int16_t)(p->skill_stl + 1);
    p->skill_dis = (int16_t)(p->skill_dis + disarm_dex_table[dex] + disarm_int_table[inte]);
    p->skill_dev = (int16_t)(p->skill_dev + scaled(p, SKILL_DEVICE, 20));
    p->skill_sav = (int16_t)(p->skill_sav + saving_throw_table[wis]);
    p->skill_dig = (int16_t)(p->skill_dig + digging_table[str]);
    // Class factor times skill level, multiplied before the division so less is lost: a factor of
    // 20 at level 30 gives 60.
    p->skill_dis = (int16_t)(p->skill_dis + c->x_dis * lvl(p, SKILL_DISARM) / 10);
    p->skill_dev = (int16_t)(p->skill_dev + c->x_dev * lvl(p, SKILL_DEVICE) / 10);
    // Saving throws grow with the character level, not with a skill.
    p->skill_sav = (int16_t)(p->skill_sav + p->lev * c->x_sav / 10);
    p->skill_stl = (int16_t)(p->skill_stl + scaled(p, SKILL_STEALTH, c->x_stl * 5) +
                             scaled(p, SKILL_STEALTH, 25));
    p->skill_srh = (int16_t)(p->skill_srh + scaled(p, SKILL_SNEAKINESS, c->x_srh * 2));
    p->skill_fos = (int16_t)(p->skill_fos + scaled(p, SKILL_SNEAKINESS, c->x_fos * 2));
    // Mastery and combat weigh 7 to 3, and the mix is rounded down before the class factor
    // applies: levels 30 and 20 give 27, which a factor of 40 turns into 108.
    p->skill_thn = (int16_t)(p->skill_thn +
                             c->x_thn * ((7 * lvl(p, SKILL_MASTERY) + 3 * lvl(p, SKILL_COMBAT)) / 10) /
                                 10);
    p->skill_thb = (int16_t)(p->skill_thb +
                             c->x_thb * ((7 * lvl(p, SKILL_ARCHERY) + 3 * lvl(p, SKILL_COMBAT)) / 10) /
                                 10);
    p->skill_tht = (int16_t)(p->skill_tht + scaled(p, SKILL_COMBAT, 10) * c->x_thb);

    // Abilities of the school skills.
    if (lvl(p, SKILL_EARTH) > 29)
        p->resist_shard = 1;
    // These tests use "greater than", so abilities start at levels 30, 40 and 50. The flags are
    // only set, never cleared, in this step.
    if (lvl(p, SKILL_AIR) > 29)
        p->feather_fall = 1;
    if (lvl(p, SKILL_AIR) > 39)
        p->resist_pois = 1;
    if (lvl(p, SKILL_AIR) > 49)
        p->fly = 1;
    if (lvl(p, SKILL_WATER) > 29)
        p->resist_water = 1;
    if (lvl(p, SKILL_WATER) > 39)
        p->can_swim = 1;
    if (lvl(p, SKILL_WATER) > 49)
        p->immune_water = 1;
    // Must come before the sensitivity checks further down, which drop sensible_fire for a
    // resistance or immunity gained here.
    if (lvl(p, SKILL_FIRE) > 29)
        p->resist_fire = 1;
    if (lvl(p, SKILL_FIRE) > 49)
        p->immune_fire = 1;
    if (lvl(p, SKILL_MANA) > 39)
        p->resist_mana = 1;
    if (lvl(p, SKILL_CONVEYANCE) > 29)
        p->res_tele = 1;
    if (lvl(p, SKILL_DIVINATION) > 49)
        p->auto_id = 1;
    if (lvl(p, SKILL_NATURE) > 29)
        p->regenerate = 1, p->pass_trees = 1;
    if (lvl(p, SKILL_NATURE) > 39)
        p->can_swim = 1;
    if (lvl(p, SKILL_MIND) > 39)
        p->reduce_insanity = 1;
    // Overwrites the 1 set just above, so the stronger test has to come second.
    if (lvl(p, SKILL_MIND) > 49)
        p->reduce_insanity = 2;
    if (lvl(p, SKILL_TEMPORAL) > 49)
        p->resist_time = 1;
    if (lvl(p, SKILL_UDUN) > 29)
        p->res_tele = 1;
    if (lvl(p, SKILL_UDUN) > 39)
        p->hold_life = 1;
    // Level 20 adds nothing yet; from there each level adds a point, 15 at level 35.
    if (lvl(p, SKILL_META) > 19)
        p->skill_sav = (int16_t)(p->skill_sav + lvl(p, SKILL_META) - 20);

    // Limits.
    if (p->skill_stl < 0)
        p->skill_stl = 0;
    // Stealth is held to 0..30 once all its bonuses are in.
    if (p->skill_stl > 30)
        p->skill_stl = 30;
    if (p->skill_dig < 1)
        p->skill_dig = 1;
    // Anti-magic sets the saving throw to 95 outright, so it also raises a low one.
    if (p->skill_sav > 95 || p->anti_magic)
        p->skill_sav = 95;

    // Messages.
    bool bow = filled(p, INVEN_BOW), wield = filled(p, INVEN_WIELD);
    // Whether the slot is still filled decides between "no trouble" and "put it down" when the
    // flag goes off.
    tell_change(Ind, p->heavy_shoot, &p->old_heavy_shoot, bow,
                "\xffoYou have trouble wielding such a heavy bow.",
                "\xffgYou have no trouble wielding your bow.",
                "\xffgYou feel relieved to put down your heavy bow.");
    tell_change(Ind, p->heavy_wield, &p->old_heavy_wield, wield,
                "\xffoYou have trouble wielding such a heavy weapon.",
                "\xffgYou have no trouble wielding your weapon.",
                "\xffgYou feel relieved to put down your heavy weapon.");
    tell_change(Ind, p->icky_wield, &p->old_icky_wield, wield,
                "\xffoYou do not feel comfortable with your weapon.",
                "\xffgYou feel comfortable with your weapon.",
                "\xffgYou feel more comfortable after removing your weapon.");
    // The shield text is sent only when both weapon and shield are gone; taking off the weapon
    // alone says nothing.
    tell_change(Ind, p->awkward_wield, &p->old_awkward_wield, wield,
                "\xffoYou find it hard to fight with your weapon and shield.",
                "\xffgYou feel comfortable with your weapon.",
                filled(p, INVEN_ARM) ? nullptr
                                     : "\xffgYou feel more dexterous after removing your shield.");
    // Null for the empty slot: once the weapon is put away, the ease of swinging it is not
    // mentioned.
    tell_change(Ind, p->easy_wield, &p->old_easy_wield, wield,
                "\xffwWithout shield, your weapon feels especially easy to swing.",
                "\xffwYour weapon feels comfortable as usual.", nullptr);
    tell_change(Ind, p->awkward_shoot, &p->old_awkward_shoot, bow,
                "\xffoYou find it hard to shoot while carrying your shield.",
                "\xffgYou find it easier to shoot without using a shield.", nullptr);

    // A resistance makes the matching sensitivity meaningless.
    if (p->resist_fire || p->oppose_fire || p->immune_fire)
        p->sensible_fire = 0;
    if (p->resist_cold || p->oppose_cold || p->immune_cold)
        p->sensible_cold = 0;
    if (p->resist_elec || p->oppose_elec || p->immune_elec)
        p->sensible_elec = 0;
    if (p->resist_acid || p->oppose_acid || p->immune_acid)
        p->sensible_acid = 0;
    if (p->resist_lite)
        p->sensible_lite = 0;

    // Final limits.
    bool admin = p->admin_wiz || p->admin_dm;
    // Administrators escape the upper caps, while the lower bounds below hold for them too.
    if (!admin) {
        if (p->mana_bonus > 300)
            p->mana_bonus = 300;
        if (p->xtra_crit > 50)
            p->xtra_crit = 50;
    }
    // The cap of 50 must come first. The curve maps 50 to 50, so that is also the most an ordinary
    // character ends with, and it is this curved value that the critical rolls read.
    p->xtra_crit = critical_bonus(p->xtra_crit);
    if (p->pspeed < 10)
        p->pspeed = 10;
    if (!admin && p->pspeed > 210)
        p->pspeed = 210;
    if (p->num_blow < 0)
        p->num_blow = 0;
    if (!admin && p->num_blow > 20)
        p->num_blow = 20;
    // Comes last because it replaces the blows altogether: a ghost has 1 at level 1, 2 at level 17
    // and 4 at level 50.
    if (p->ghost && !admin)
        p->num_blow = (int16_t)((p->lev + 15) / 16);
}

// Takes 64 bits so that a product can be formed in full and then held to the range: 40000 becomes
// 32767 instead of wrapping to a negative number.
int16_t clamp_damage(int64_t dam)
{
    if (dam > INT16_MAX)
        return INT16_MAX;
    if (dam < INT16_MIN)
        return INT16_MIN;
    return (int16_t)dam;
}

namespace {

// The brand flags of the first object flag word, in the order of the texts.
constexpr uint32_t ALL_BRANDS =
    TR1_BRAND_ACID | TR1_BRAND_COLD | TR1_BRAND_ELEC | TR1_BRAND_FIRE | TR1_BRAND_POIS;

// One critical band: below `below` (the last row takes the rest), the message
// and the damage mult x dam / div + add.
struct critical_band {
    // An exclusive upper bound. Rows must rise, since the first one that fits is used.
    int below;
    const char *message;
    int mult, div, add;
};

// A score of 350 already falls in the second row, where 30 damage becomes 5 * 30 / 3 + 10 = 60.
constexpr critical_band missile_bands[] = {
    {350, "It was a good hit!", 4, 3, 5},     {650, "It was a great hit!", 5, 3, 10},
    {900, "It was a superb hit!", 2, 1, 10},  {1100, "It was a *GREAT* hit!", 7, 3, 10},
    {INT32_MAX, "It was a *SUPERB* hit!", 8, 3, 15},
};

// Melee asks for higher scores than missiles in three of the rows and adds more in the upper ones.
// A score of 399 with 30 damage gives 4 * 30 / 3 + 5 = 45.
constexpr critical_band melee_bands[] = {
    {400, "It was a good hit!", 4, 3, 5},     {700, "It was a great hit!", 5, 3, 10},
    {900, "It was a superb hit!", 2, 1, 15},  {1300, "It was a *GREAT* hit!", 7, 3, 20},
    {INT32_MAX, "It was a *SUPERB* hit!", 8, 3, 25},
};

template <size_t N>
int16_t apply_band(int Ind, const critical_band (&bands)[N], int64_t k, int dam)
{
    for (const critical_band &b : bands) {
        if (k >= b.below)
            continue;
        // Index 0 means there is no player to tell; the damage is the same without the message.
        if (Ind > 0)
            msg_print(Ind, b.message);
        return clamp_damage((int64_t)b.mult * dam / b.div + b.add);
    }
    return clamp_damage(dam);
}

// The critical bonus of worn items plus 20, never below 1: the divisor of
// both critical rolls.
int64_t crit_divisor(const player_type *p)
{
    // Without a player the divisor is 20. The floor of 1 matters for an xtra_crit of -20 or less,
    // which would otherwise divide by zero or turn the sign.
    int64_t d = (p ? (int64_t)p->xtra_crit : 0) + 20;
    return d < 1 ? 1 : d;
}

// A bound of 1 or less gives 0 without a roll, so callers may pass a difference that came out at
// zero or below. Large bounds are held to 32 bits before the cast.
int32_t roll_below(int64_t n)
{
    if (n <= 1)
        return 0;
    return rand_int(n > INT32_MAX ? INT32_MAX : (int32_t)n);
}

// An index of 0 or less stands for no player; the callers then roll without personal bonuses or
// return the damage as it came.
player_type *roller(int Ind) { return Ind > 0 ? player_at_index(Ind) : nullptr; }

// A range test, which relies on the missile tvals lying together between TV_SHOT and TV_BOLT.
bool is_missile(const object_type *o) { return o && o->tval >= TV_SHOT && o->tval <= TV_BOLT; }
bool is_object(const object_type *o) { return o && o->k_idx != 0; }

// The object flag of a timed brand kind; kinds outside 0..4 give none.
uint32_t brand_flag(int kind)
{
    switch (kind) {
    case BRAND_ELEC: return TR1_BRAND_ELEC;
    case BRAND_COLD: return TR1_BRAND_COLD;
    case BRAND_FIRE: return TR1_BRAND_FIRE;
    case BRAND_ACID: return TR1_BRAND_ACID;
    case BRAND_POIS: return TR1_BRAND_POIS;
    default: return 0;
    }
}

// The brand a monster blow effect offers a form.
uint32_t blow_brand(int effect)
{
    // Disease counts as poison; effects without an element offer 0, which still takes part in the
    // draw in gather_flags.
    switch (effect) {
    case RBE_POISON:
    case RBE_DISEASE:
        return TR1_BRAND_POIS;
    case RBE_ACID: return TR1_BRAND_ACID;
    case RBE_ELEC: return TR1_BRAND_ELEC;
    case RBE_FIRE: return TR1_BRAND_FIRE;
    case RBE_COLD: return TR1_BRAND_COLD;
    default: return 0;
    }
}

const monster_race_type *form_race_of(const player_type *p)
{
    // Index 0 means no monster form.
    if (!r_info || p->body_monster <= 0 || p->body_monster >= MAX_R_IDX)
        return nullptr;
    return &r_info[p->body_monster];
}

// The first flag word of an object, 0 for an empty one.
uint32_t first_flags(const object_type *o)
{
    if (!is_object(o))
        return 0;
    uint32_t f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, esp = 0;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    return f1;
}

// The flags both multipliers gather from the object, the form and the worn
// items; with_launcher adds the launcher's flags to matching missiles.
uint32_t gather_flags(const player_type *p, const object_type *o_ptr, bool with_launcher)
{
    bool object = is_object(o_ptr);
    uint32_t f1 = first_flags(o_ptr);

    const monster_race_type *form = form_race_of(p);
    // A form lends its blows to bare hands, or to a held object if body_parts[0] is above zero,
    // but not to missiles.
    if (form && !is_missile(o_ptr) && (!object || form->body_parts[0] > 0)) {
        uint32_t offers[MONSTER_BLOWS];
        int count = 0;
        // Every blow with dice enters the draw, even one without a brand. A form with one fire
        // blow and three plain ones gives fire in about one call out of four.
        for (const monster_blow_type &b : form->blow)
            if (b.d_dice > 0)
                offers[count++] = blow_brand(b.effect);
        if (count > 0)
            f1 |= offers[rand_int(count)];
    }

    // The whole first flag word is merged, so slays on worn items count as well as brands.
    for (int slot = INVEN_LEFT; slot <= INVEN_FEET; slot++)
        f1 |= first_flags(&p->inventory[slot]);

    const object_type *bow = &p->inventory[INVEN_BOW];
    if (with_launcher && object && is_object(bow) && bow->tval == TV_BOW) {
        // The launcher lends its flags only to the ammunition it fires, so an arrow used with a
        // sling in the slot gains nothing.
        bool fits = (o_ptr->tval == TV_ARROW && (bow->sval == SV_SHORT_BOW || bow->sval == SV_LONG_BOW)) ||
                    (o_ptr->tval == TV_BOLT && (bow->sval == SV_LIGHT_XBOW || bow->sval == SV_HEAVY_XBOW)) ||
                    (o_ptr->tval == TV_SHOT && bow->sval == SV_SLING);
        if (fits)
            f1 |= first_flags(bow);
    }
    return f1;
}

// Fire and cold together: one of them goes. Returns the brand count, which
// stays 5 when all five were there.
int settle_brands(uint32_t *f1)
{
    // Counted before a brand is dropped, so the count can be corrected below and the case of all
    // five recognised.
    int n = __builtin_popcount(*f1 & ALL_BRANDS);
    if ((*f1 & TR1_BRAND_FIRE) && (*f1 & TR1_BRAND_COLD)) {
        *f1 &= rand_int(100) < 50 ? ~TR1_BRAND_FIRE : ~TR1_BRAND_COLD;
        // With all five the count stays 5, which makes write_brand_text use its phrase for the
        // elements even though one flag is gone.
        if (n != 5)
            n--;
    }
    return n;
}

// The phrase of one brand alone, and its word in a list.
struct brand_words {
    uint32_t flag;
    const char *phrase;
    const char *word;
};
// The row order is the order in which brands appear in the text.
constexpr brand_words brand_texts[] = {
    {TR1_BRAND_ACID, "covered in acid", "acid"},
    {TR1_BRAND_COLD, "covered with frost", "frost"},
    {TR1_BRAND_ELEC, "struck by electricity", "electricity"},
    {TR1_BRAND_FIRE, "enveloped in flames", "flames"},
    {TR1_BRAND_POIS, "contacted with poison", "poison"},
};

// n must be the count from settle_brands for these same flags, since the wording and the place of
// the last "and" depend on it. With no brands the text is left empty.
void write_brand_text(const char *who, uint32_t f1, int n, char *text, int size)
{
    if (!text || size <= 0)
        return;
    text[0] = '\0';
    if (n <= 0)
        return;
    std::string what;
    if (n >= 5) {
        what = "hit by the elements";
    } else if (n == 1 || n == 2) {
        for (const brand_words &b : brand_texts) {
            if (!(f1 & b.flag))
                continue;
            // A second brand brings its whole phrase, except cold, which is shortened: "covered in
            // acid and frost", but "covered in acid and enveloped in flames".
            if (what.empty())
                what = b.phrase;
            else
                what += std::string(" and ") + (b.flag == TR1_BRAND_COLD ? "frost" : b.phrase);
        }
    } else {
        // Counts the brands still to be named, so that "and" lands before the last: "hit by acid,
        // electricity and poison".
        int left = n;
        for (const brand_words &b : brand_texts) {
            if (!(f1 & b.flag))
                continue;
            what += what.empty() ? "hit by " : (left == 1 ? " and " : ", ");
            what += b.word;
            left--;
        }
    }
    // A longer text is cut to the buffer and still ends in a zero byte.
    snprintf(text, (size_t)size, "%s is %s!", who, what.c_str());
}

// How much of the multiplier counts depends on the attack. For m = 3 a throw does 1.5 times the
// damage, a missile 1.8, a held object 3 and bare hands 1.6; m = 1 leaves the damage unchanged in
// each case. Throwing is tested first, so a thrown missile uses the throw rate.
int64_t multiplied(const object_type *o_ptr, int dam, int m, bool thrown)
{
    if (thrown)
        return (int64_t)dam * ((10 * m - 10) / 4 + 10) / 10;
    if (is_missile(o_ptr))
        return (int64_t)dam * (4 * m + 6) / 10;
    if (is_object(o_ptr))
        return (int64_t)dam * m;
    return (int64_t)dam * ((10 * m - 10) / 3 + 10) / 10;
}

// A slay of the object against a race flag, with the holy offense level
// above which it counts without the slay.
struct slay_rule {
    uint32_t flag;
    uint32_t race;
    int mult;
    // The level must be exceeded: 29 means the skill counts from level 30.
    int skill_above;
};
// No skill level can exceed this, so such a rule needs the object flag.
constexpr int NO_SKILL = INT32_MAX;
// A race may match several rows, as a dragon does with slay 3 and kill 5; at_least keeps the
// highest, so the row order does not matter.
constexpr slay_rule slay_rules[] = {
    {TR1_SLAY_ANIMAL, RF3_ANIMAL, 2, NO_SKILL}, {TR1_SLAY_EVIL, RF3_EVIL, 2, 49},
    {TR1_SLAY_UNDEAD, RF3_UNDEAD, 3, 29},       {TR1_SLAY_DEMON, RF3_DEMON, 3, 39},
    {TR1_SLAY_ORC, RF3_ORC, 3, NO_SKILL},       {TR1_SLAY_TROLL, RF3_TROLL, 3, NO_SKILL},
    {TR1_SLAY_GIANT, RF3_GIANT, 3, NO_SKILL},   {TR1_SLAY_DRAGON, RF3_DRAGON, 3, NO_SKILL},
    {TR1_KILL_DRAGON, RF3_DRAGON, 5, NO_SKILL}, {TR1_KILL_UNDEAD, RF3_UNDEAD, 5, NO_SKILL},
    {TR1_KILL_DEMON, RF3_DEMON, 5, NO_SKILL},
};

// Multipliers do not stack: each match can only raise m to its own value.
void at_least(int *m, int v)
{
    if (*m < v)
        *m = v;
}

} // namespace

// One shot in ten is settled by luck alone, half of those as hits, whatever the chance and armour.
// Otherwise the roll must reach three quarters of the armour: chance 100 against 80 needs 60 or
// more, which 40 of the 100 values reach.
bool test_missile_hit(int chance, int ac, bool visible)
{
    int k = rand_int(100);
    if (k < 10)
        return k < 5;
    if (chance <= 0)
        return false;
    // Halved rounding up, so a chance of 1 stays 1 and the roll below keeps a positive bound.
    if (!visible)
        chance = (chance + 1) / 2;
    return rand_int(chance) >= (int64_t)ac * 3 / 4;
}

// A first roll decides whether there is a critical at all, a second one how good it is. Without a
// player only the weight counts and no message is sent.
int16_t missile_critical(int Ind, int weight, int plus, int dam)
{
    const player_type *p = roller(Ind);
    int64_t i = weight;
    if (p)
        i += 5 * ((int64_t)p->to_h + plus) + player_skill_scaled(p, SKILL_ARCHERY, 150) +
             50 * (int64_t)p->xtra_crit;
    // i is the number of winning values out of 3500. With weight 50, to-hit bonuses of 20 together
    // and xtra_crit 10 it is 50 + 100 + 500 = 650, before any archery.
    if (rand_int(3500) + 1 > i)
        return clamp_damage(dam);
    int64_t k = (int64_t)weight + rand_int(700) + 1;
    // The bound is 0 for an xtra_crit of 0, 300 for 20 and 400 for 40, so worn bonuses lift the
    // band with falling gains.
    if (p)
        k += roll_below(600 - 12000 / crit_divisor(p)) + player_skill_scaled(p, SKILL_ARCHERY, 100) + 1;
    return apply_band(p ? Ind : 0, missile_bands, k, dam);
}

// Light weapons score higher: weight 30 gives 80, and from 100 upward it is 10.
int melee_handiness(int weight)
{
    int w = weight <= 100 ? 110 - weight : 10;
    return w < 10 ? 10 : w;
}

// Works like the missile roll, but here a light weapon helps to get a critical while a heavy one
// makes it stronger. crit_skill decides whether SKILL_CRITS enters both rolls.
int16_t melee_critical(int Ind, int weight, int plus, int dam, bool crit_skill)
{
    const player_type *p = roller(Ind);
    int64_t to_h = p ? p->to_h : 0;
    int64_t xtra = p ? p->xtra_crit : 0;
    int64_t i = 5 * (to_h + plus) + 2 * melee_handiness(weight) + 50 * xtra;
    if (p) {
        i += player_skill_scaled(p, SKILL_MASTERY, 150);
        if (crit_skill)
            i += player_skill_scaled(p, SKILL_CRITS, 2000);
    }
    if (rand_int(5000) + 1 > i)
        return clamp_damage(dam);
    // With no critical bonus the divisor is 20, so 501 - 500 leaves 1 beside the roll and the
    // weight. A bonus of 30 makes it 501 - 200 = 301.
    int64_t k = rand_int(700) + (int64_t)weight - 10000 / crit_divisor(p) + 501;
    if (p && crit_skill)
        k += roll_below(player_skill_scaled(p, SKILL_CRITS, 900)) + 1;
    return apply_band(p ? Ind : 0, melee_bands, k, dam);
}

// Gathers brands and slays, settles fire against cold, writes the text, then takes the highest
// multiplier the race allows. The text is emptied first, so a caller finds an empty string after
// an early return, and the damage comes back merely clamped.
int16_t slay_multiplier_monster(int Ind, const object_type *o_ptr, int dam, int m_idx, char *text,
                                int text_size, bool thrown)
{
    if (text && text_size > 0)
        text[0] = '\0';
    player_type *p = roller(Ind);
    if (!p || p->lev <= 0 || m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return clamp_damage(dam);
    const monster_type *m_ptr = &monster_list[m_idx];
    const monster_race_type *r_ptr = monster_race_of(m_ptr);
    char who[MONSTER_DESC_SIZE];
    describe_monster(Ind, who, m_idx, 0);

    uint32_t f1 = gather_flags(p, o_ptr, true);
    if (is_object(o_ptr) && p->bow_brand > 0)
        f1 |= brand_flag(p->bow_brand_t);
    // Auras and the timed weapon brand do not pass to missiles.
    if (!is_missile(o_ptr)) {
        if (player_skill_level(p, SKILL_AURA_SHIVER) > 29)
            f1 |= TR1_BRAND_COLD;
        // Sets both fire and cold, so settle_brands always has one of them to drop for this aura.
        if (player_skill_level(p, SKILL_AURA_DEATH) > 39)
            f1 |= TR1_BRAND_COLD | TR1_BRAND_FIRE;
        if (is_object(&p->inventory[INVEN_WIELD]) && p->brand > 0)
            f1 |= brand_flag(p->brand_t);
    }
    // Has to come after the last brand is added and before the rules below, so text and damage
    // speak of the same brands.
    int n = settle_brands(&f1);
    write_brand_text(who, f1, n, text, text_size);

    int hoffense = player_skill_level(p, SKILL_HOFFENSE);
    uint32_t r3 = r_ptr->flags3, r9 = r_ptr->flags9;
    int m = 1;
    // Slay or skill alone is not enough; the race flag must match as well.
    for (const slay_rule &sl : slay_rules)
        if (((f1 & sl.flag) || hoffense > sl.skill_above) && (r3 & sl.race))
            at_least(&m, sl.mult);

    // By brand: the race's immunity, susceptibility and resistance.
    struct brand_rule {
        uint32_t flag;
        // The susceptibility to fire and cold sits in flags3, that of the other three in flags9.
        bool immune, suscep, resist;
    } rules[] = {
        {TR1_BRAND_ACID, (r3 & RF3_IM_ACID) != 0, (r9 & RF9_SUSCEP_ACID) != 0, (r9 & RF9_RES_ACID) != 0},
        {TR1_BRAND_ELEC, (r3 & RF3_IM_ELEC) != 0, (r9 & RF9_SUSCEP_ELEC) != 0, (r9 & RF9_RES_ELEC) != 0},
        {TR1_BRAND_FIRE, (r3 & RF3_IM_FIRE) != 0, (r3 & RF3_SUSCEP_FIRE) != 0, (r9 & RF9_RES_FIRE) != 0},
        {TR1_BRAND_COLD, (r3 & RF3_IM_COLD) != 0, (r3 & RF3_SUSCEP_COLD) != 0, (r9 & RF9_RES_COLD) != 0},
        {TR1_BRAND_POIS, (r3 & RF3_IM_POIS) != 0, (r9 & RF9_SUSCEP_POIS) != 0, (r9 & RF9_RES_POIS) != 0},
    };
    for (const brand_rule &b : rules) {
        if (!(f1 & b.flag) || b.immune)
            continue;
        // Susceptibility is tested before resistance and wins if a race has both. A resisted brand
        // still gives 2, but can't lower a slay that already gave 3.
        at_least(&m, b.suscep ? 6 : b.resist ? 2 : 3);
    }
    return clamp_damage(multiplied(o_ptr, dam, m, thrown));
}

// The same path against a player, with a shorter list: slays, auras and the timed brands do not
// count, so m ends at 3 at most.
int16_t slay_multiplier_player(int Ind, const object_type *o_ptr, int dam,
                               const player_type *q_ptr, char *text, int text_size,
                               bool thrown)
{
    if (text && text_size > 0)
        text[0] = '\0';
    player_type *p = roller(Ind);
    if (!p || p->lev <= 0 || !q_ptr)
        return clamp_damage(dam);
    // False leaves the launcher's flags out, so an arrow brings its own brands and those of worn
    // items only.
    uint32_t f1 = gather_flags(p, o_ptr, false);
    int n = settle_brands(&f1);
    write_brand_text(q_ptr->name, f1, n, text, text_size);

    struct brand_rule {
        uint32_t flag;
        // There is no susceptibility here; a player is immune, resistant or neither.
        bool immune, resist;
    } rules[] = {
        {TR1_BRAND_ACID, q_ptr->immune_acid != 0, q_ptr->resist_acid != 0},
        {TR1_BRAND_ELEC, q_ptr->immune_elec != 0, q_ptr->resist_elec != 0},
        {TR1_BRAND_FIRE, q_ptr->immune_fire != 0, q_ptr->resist_fire != 0},
        {TR1_BRAND_COLD, q_ptr->immune_cold != 0, q_ptr->resist_cold != 0},
        {TR1_BRAND_POIS, q_ptr->immune_poison != 0, q_ptr->resist_pois != 0},
    };
    int m = 1;
    for (const brand_rule &b : rules) {
        if (!(f1 & b.flag) || b.immune)
            continue;
        // A held object with 20 damage does 60 with a brand, 40 if it is resisted and 20 if the
        // victim is immune.
        at_least(&m, b.resist ? 2 : 3);
    }
    return clamp_damage(multiplied(o_ptr, dam, m, thrown));
}
