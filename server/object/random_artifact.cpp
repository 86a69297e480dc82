/*
 * Rebuilds an artifact's record from the seed and inputs stored on its object, so the record
 * itself need not be saved. The build copies the kind's values, draws a target power, adds
 * abilities until the rating comes near it, prices the result and then trims bonuses and dice. The
 * draws run under a guard seeded with name3, so their number and order are part of the result:
 * adding, dropping or moving one changes artifacts that already exist. The name is drawn from the
 * same seed in a run of its own.
 */
#include "object/random_artifact.h"

#include "core/rand.h"
#include "data/text_files.h"
#include "object/artifact_abilities.h"
#include "object/object_magic.h"
#include "object/tval.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// The spare saved fields that keep a random artifact's creation inputs:
// reserved1 the bpval, reserved2 to_h (low half) and to_d (high half),
// reserved3 to_a (low half) with the marks below.
constexpr int32_t INPUTS_KEPT = 1 << 16;
// The two marks sit above the low 16 bits, where to_a is kept, so neither can be mistaken for part
// of it.
constexpr int32_t INPUTS_CURSED = 1 << 17;

void keep_random_artifact_inputs(object_type *o_ptr)
{
    o_ptr->reserved1 = o_ptr->bpval;
    // Each half goes through uint16_t first, or a negative to_h would spread its sign bits over
    // to_d. With to_h -1 and to_d 2 the field becomes 0x0002FFFF.
    o_ptr->reserved2 = (int32_t)((uint32_t)(uint16_t)o_ptr->to_h |
                                 ((uint32_t)(uint16_t)o_ptr->to_d << 16));
    // INPUTS_KEPT tells inputs that were kept and happen to be zero from an object for which
    // nothing was kept.
    o_ptr->reserved3 = (int32_t)(uint16_t)o_ptr->to_a | INPUTS_KEPT |
                       ((o_ptr->ident & IDENT_CURSED) ? INPUTS_CURSED : 0);
}

object_type random_artifact_inputs(const object_type *o_ptr)
{
    object_type in = *o_ptr;
    if (!(o_ptr->reserved3 & INPUTS_KEPT))
        return in;
    in.bpval = o_ptr->reserved1;
    // The cast to int16_t brings the sign back: a stored 0xFFFF reads as -1 again.
    in.to_h = (int16_t)(uint16_t)((uint32_t)o_ptr->reserved2 & 0xFFFFu);
    in.to_d = (int16_t)(uint16_t)((uint32_t)o_ptr->reserved2 >> 16);
    in.to_a = (int16_t)(uint16_t)((uint32_t)o_ptr->reserved3 & 0xFFFFu);
    // The mark is cleared as well as set, since the object's present curse state may differ from
    // the one at its creation.
    if (o_ptr->reserved3 & INPUTS_CURSED)
        in.ident |= IDENT_CURSED;
    else
        in.ident &= (uint8_t)~IDENT_CURSED;
    return in;
}

static int r(int n)
{
    return rand_int(n);
}

static bool takes_random_artifact(const object_kind_type *k)
{
    switch (k->tval) {
    case TV_MSTAFF: case TV_BOOMERANG: case TV_SHOT: case TV_ARROW: case TV_BOLT: case TV_BOW:
    case TV_HAFTED: case TV_POLEARM: case TV_SWORD: case TV_AXE:
    case TV_BOOTS: case TV_GLOVES: case TV_HELM: case TV_CROWN: case TV_SHIELD: case TV_CLOAK:
    case TV_SOFT_ARMOR: case TV_HARD_ARMOR: case TV_DRAG_ARMOR:
    case TV_LITE: case TV_AMULET:
        return true;
    case TV_RING:
        return k->sval != SV_RING_POLYMORPH;
    default:
        return false;
    }
}

// Meant to be run more than once on a record. Only positive bonuses are turned round, so a later
// pass never makes one positive again, but it may push a negative one further down. The sign is
// tested before the draw, so a bonus that does not qualify uses up no draw.
void curse_random_artifact(artifact_type *a)
{
    if (r(3) == 0)
        a->flags3 |= TR3_AGGRAVATE;
    if (r(5) == 0)
        a->flags3 |= TR3_DRAIN_EXP;
    if (r(8) == 0)
        a->flags5 |= TR5_DRAIN_MANA;
    if (r(11) == 0)
        a->flags5 |= TR5_DRAIN_HP;
    if (r(7) == 0)
        a->flags3 |= TR3_TELEPORT;
    if (a->pval > 0 && r(2) == 0)
        a->pval = (int16_t)-a->pval;
    if (a->to_a > 0 && r(2) == 0)
        a->to_a = (int16_t)-a->to_a;
    if (a->to_h > 0 && r(2) == 0)
        a->to_h = (int16_t)-a->to_h;
    if (a->to_d > 0 && r(4) == 0)
        a->to_d = (int16_t)-a->to_d;
    // Sees the pval as the step above left it: 3 can become -3 there and -4 here within one pass.
    // The same holds for the other bonuses; to_a falls by 3 to 12, to_h and to_d by 3 to 8.
    if (a->pval < 0 && r(2) == 0)
        a->pval = (int16_t)(a->pval - r(2));
    if (a->to_a < 0 && r(2) == 0)
        a->to_a = (int16_t)(a->to_a - (r(10) + 3));
    if (a->to_h < 0 && r(2) == 0)
        a->to_h = (int16_t)(a->to_h - (r(6) + 3));
    if (a->to_d < 0 && r(4) == 0)
        a->to_d = (int16_t)(a->to_d - (r(6) + 3));
    // The first pass over an uncursed record takes the else branch, so TR4_CURSE_NO_DROP can only
    // come from a pass over a record that is cursed already.
    if (a->flags3 & TR3_CURSED) {
        if (r(2) == 0)
            a->flags3 |= TR3_HEAVY_CURSE;
        if (r(15) == 0)
            a->flags4 |= TR4_CURSE_NO_DROP;
    } else {
        a->flags3 |= TR3_CURSED;
        if (r(4) == 0)
            a->flags3 |= TR3_HEAVY_CURSE;
    }
}

// Bounds from above only; negative values pass through unchanged.
static void cap(int16_t &v, int most)
{
    if (v > most)
        v = (int16_t)most;
}

// One pval serves all the flags that use it, so each flag in turn may lower it and the tightest
// limit wins. Works on the record in place through the reference.
static void limit_pval(artifact_type *a)
{
    int16_t &pv = a->pval;
    bool speed = a->flags1 & TR1_SPEED, crit = a->flags5 & TR5_CRIT, mana = a->flags1 & TR1_MANA;
    if (speed && crit && mana) {
        pv = (int16_t)(pv / 2);
        if (pv < 1)
            pv = 1;
    } else if ((speed && crit) || (speed && mana) || (mana && crit)) {
        // Two of the three strong flags keep two thirds of the pval: 9 becomes 6. All three
        // together keep half.
        pv = (int16_t)(2 * pv / 3);
        if (pv < 1)
            pv = 1;
    }
    bool helm = a->tval == TV_HELM || a->tval == TV_CROWN;
    if (mana) {
        if (a->tval == TV_MSTAFF && pv > 11)
            pv = 11;
        else if (helm && pv > 3)
            pv = 3;
        else if (pv > 10)
            pv = 10;
        // Mana on an item that forbids magic would contradict itself, so the ban goes.
        a->flags3 &= ~TR3_NO_MAGIC;
    }
    if (helm && (a->flags1 & TR1_INFRA))
        cap(pv, 4);
    if (a->flags1 & TR1_STEALTH)
        cap(pv, 5);
    if (a->flags5 & TR5_LUCK)
        cap(pv, 5);
    if (a->flags5 & TR5_DISARM)
        cap(pv, 3);
    int stats = 0;
    for (uint32_t f : {TR1_STR, TR1_INT, TR1_WIS, TR1_DEX, TR1_CON, TR1_CHR})
        if (a->flags1 & f)
            stats++;
    if (stats) {
        // Four or more stats, or two on an amulet, allow 3; otherwise the limit is 5.
        int most = stats >= 2 && (stats >= 4 || a->tval == TV_AMULET) ? 3 : 5;
        // A pval over the limit is halved before it is capped, so it can end below the limit: with
        // a limit of 5, 8 becomes 4 and 11 becomes 5.
        if (pv > most) {
            pv = (int16_t)(pv / 2);
            cap(pv, most);
        }
        if (pv == 0)
            pv = 1;
    }
    bool blows = a->flags1 & TR1_BLOWS, life = a->flags1 & TR1_LIFE;
    if (blows) {
        // Gloves are held tighter: above 2 the pval is divided by three and capped at 2, so 4
        // becomes 1. On other items 7 becomes 3.
        if (a->tval == TV_GLOVES) {
            if (pv > 2) {
                pv = (int16_t)(pv / 3);
                cap(pv, 2);
            }
        } else if (pv > 3) {
            pv = (int16_t)(pv / 2);
            cap(pv, 3);
        }
        if (pv == 0)
            pv = 1;
    }
    if (blows || life)
        cap(pv, 3);
    if (blows && life)
        cap(pv, 1);
}

// Lowers to_h and to_d by one at a time, in turn, until their sum is at
// most most; a draw decides which goes first.
static void lower_bonus_sum(artifact_type *a, int most)
{
    // Drawn even when the sum is low enough already, so the call always uses exactly one draw.
    bool hit_first = r(100) < 50;
    for (int guard = 0; a->to_h + a->to_d > most && guard < 2000; guard++) {
        if (hit_first == (guard % 2 == 0))
            a->to_h--;
        else
            a->to_d--;
    }
}

// The spell-breaking sword trades its largest bonuses for a field against
// magic.
static void add_antimagic_field(artifact_type *a)
{
    // Fields that the random abilities may have added are dropped first; the band chosen below
    // alone decides.
    a->flags4 &= ~(TR4_ANTIMAGIC_30 | TR4_ANTIMAGIC_20 | TR4_ANTIMAGIC_10);
    int w = a->to_h + a->to_d;
    constexpr uint32_t A30 = TR4_ANTIMAGIC_30, A20 = TR4_ANTIMAGIC_20, A10 = TR4_ANTIMAGIC_10;
    struct step { int below; uint32_t field; };  // the field when a fresh r(100) < below
    struct band { int from; int steps; step s[5]; };
    // Bands run from the highest sum down, because the first one that fits is taken. The zero
    // pairs only fill the array; steps says how many count.
    static const band bands[] = {
        {50, 5, {{40, A30 | A20}, {60, A30 | A10}, {80, A30}, {90, A20}, {95, A10}}},
        {40, 4, {{50, A30 | A10}, {65, A30}, {80, A20}, {90, A10}, {0, 0}}},
        {30, 3, {{60, A30}, {75, A20}, {90, A10}, {0, 0}, {0, 0}}},
        {20, 2, {{70, A20}, {85, A10}, {0, 0}, {0, 0}, {0, 0}}},
        {10, 1, {{80, A10}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const band &b : bands) {
        if (w < b.from)
            continue;
        // The sum falls to the foot of its band: 47 is lowered to 40, seven points shared four and
        // three. Below 10 no band fits and the bonuses stay.
        lower_bonus_sum(a, b.from);
        // Every step draws afresh, so the chances multiply. In the band from 30, A30 comes in 60
        // of 100 cases, A20 in 40% x 75% = 30, A10 in 9, and 1 gets nothing.
        for (int i = 0; i < b.steps; i++)
            if (r(100) < b.s[i].below) {
                a->flags4 |= b.s[i].field;
                break;
            }
        return;
    }
}

bool build_random_artifact(const object_type *o_ptr, artifact_type *out, bool *clears_curse)
{
    std::memset(out, 0, sizeof *out);
    if (clears_curse)
        *clears_curse = false;
    if (!o_ptr || !k_info || o_ptr->k_idx <= 0 || o_ptr->k_idx >= max_k_idx)
        return false;
    const object_kind_type *k = &k_info[o_ptr->k_idx];
    if (!takes_random_artifact(k))
        return false;
    const object_type in = random_artifact_inputs(o_ptr);
    // Holds until the function returns, so the draws made inside the ability helpers come from the
    // seeded sequence as well.
    rand_quick_guard quick(in.name3);
    artifact_type &a = *out;

    bool ring5 = k->tval == TV_RING && k->sval == SV_RING_POWER;
    bool missile = k->tval >= TV_SHOT && k->tval <= TV_BOLT;
    bool jewel = k->tval == TV_AMULET || k->tval == TV_RING;
    int p;
    // The target power: 100 to 119 for the ring of power, otherwise 40 to 119 in nine cases of ten
    // and -80 to -41 in the tenth, which makes a cursed artifact.
    if (ring5)
        p = 100 + r(20);
    else if (r(10) != 0)
        p = 40 + r(80);
    else
        p = r(40) - 80;
    bool cursed = p < 0;
    // Only strong artifacts risk it: p 110 gives 30 in 100. At p 100 or below, and for missiles,
    // no draw is made.
    bool aggravate = p > 100 && !missile && r(100) < 3 * p - 300;

    a.tval = k->tval;
    a.sval = k->sval;
    a.pval = missile ? 0 : k->pval;
    // bpval is wider than the record's pval, so it is held to the 16-bit maximum before the cast.
    if (!ring5 && in.bpval != 0 && in.bpval > a.pval)
        a.pval = (int16_t)(in.bpval > INT16_MAX ? INT16_MAX : in.bpval);
    if (k->tval == TV_LITE)
        a.pval = 0;
    // Jewellery takes its bonuses from the object's kept inputs; other kinds take them from the
    // kind.
    a.to_h = jewel ? in.to_h : k->to_h;
    a.to_d = jewel ? in.to_d : k->to_d;
    a.to_a = jewel ? in.to_a : k->to_a;
    a.ac = k->ac;
    a.dd = k->dd;
    a.ds = k->ds;
    a.weight = k->weight;
    a.flags1 = k->flags1;
    a.flags2 = k->flags2;
    a.flags3 = k->flags3 | TR3_IGNORE_ACID | TR3_IGNORE_ELEC | TR3_IGNORE_FIRE | TR3_IGNORE_COLD;
    a.flags4 = k->flags4;
    a.flags5 = k->flags5 | TR5_IGNORE_WATER;
    a.esp = k->esp;

    if (k->tval == TV_BOW || (k->tval >= TV_HAFTED && k->tval <= TV_AXE)) {
        a.to_d = (int16_t)(a.to_d + r(20) + 1);
        a.to_h = (int16_t)(a.to_h + r(20) + 1);
    }
    if (missile) {
        if (r(100) < 10)
            a.pval = ammo_explosion_table[r(AMMO_EXPLOSION_COUNT)];
        // The kind's own bonuses are dropped; the two rounds each give up to 6 to_h in total 12,
        // and up to 3 to_d in total 6.
        a.to_h = a.to_d = 0;
        for (int i = 0; i < 2; i++)
            if (r(100) < 50)
                a.to_d = (int16_t)(a.to_d + r(3) + 1);
        for (int i = 0; i < 2; i++)
            if (r(100) < 50)
                a.to_h = (int16_t)(a.to_h + r(6) + 1);
        if (r(100) < 20)
            a.ds++;
        else if (r(100) < 20)
            a.dd++;
    }
    if (k->tval >= TV_BOOTS && k->tval <= TV_DRAG_ARMOR)
        a.to_a = (int16_t)(a.to_a + r(17) + 1);

    int v;
    // A cursed artifact is not steered towards p. It gets two abilities and three curse passes, is
    // cleaned, and is rated once as it stands.
    if (cursed) {
        add_artifact_ability(&a);
        add_artifact_ability(&a);
        for (int i = 0; i < 3; i++)
            curse_random_artifact(&a);
        clean_artifact_record(&a, false);
        v = rate_random_artifact(&a, k);
    } else if (missile) {
        add_artifact_ability(&a);
        if (r(100) < 50)
            add_artifact_ability(&a);
        if (r(100) < 25)
            add_artifact_ability(&a);
        if (r(100) < 10)
            add_artifact_ability(&a);
        v = rate_random_artifact(&a, k) + 55;
    } else {
        // Abilities pile up until the rating fits. With p 80 a try rated above 89 is undone, and
        // the search ends from 72 up, or when the rating falls below -8. After 200 tries the
        // record stays as it is, perhaps weaker than the target.
        for (int tries = 0; tries < 200; tries++) {
            artifact_type kept = a;
            add_artifact_ability(&a);
            v = rate_random_artifact(&a, k);
            if (v > 11 * p / 10 + 1) {
                a = kept;
                continue;
            }
            if (v >= 9 * p / 10 || (v < 0 && v < -p / 10))
                break;
        }
        if (!ring5 && clears_curse)
            *clears_curse = true;
        // Added after the search so that it does not steer the choice of abilities; the rating
        // below does take it in.
        if (aggravate) {
            a.flags3 |= TR3_AGGRAVATE;
            clean_artifact_record(&a, false);
        }
        // The record as kept is what is priced, never a refused try.
        v = rate_random_artifact(&a, k);
    }

    // A rating of 30 costs nothing and 100 costs 105000. Computed in 64 bits and clamped, and not
    // worked out again after the trims below.
    int64_t cost = 1500 * (int64_t)v - 45000;
    a.cost = cost < 0 ? 0 : cost > INT32_MAX ? INT32_MAX : (int32_t)cost;
    int level = v;
    // Cursed artifacts get a level from the size of the rating: -50 gives 50, -10 gives 25 and 10
    // also gives 25.
    if (cursed) {
        if (v < -20)
            level = -v;
        else if (v < 0)
            level = 15 - v;
        else if (v <= 20)
            level = v + 15;
    }
    a.level = (uint8_t)(level < 0 ? 0 : level > 255 ? 255 : level);

    if (a.pval != 0)
        a.flags3 |= TR3_HIDE_TYPE;
    // The kind's own flags need a pval to act on, so a zero one is drawn as 1 to 3, negative when
    // the object was cursed at creation.
    if (((k->flags1 & TR1_PVAL_MASK) || (k->flags5 & (TR5_CRIT | TR5_LUCK | TR5_DISARM))) &&
        a.pval == 0) {
        a.pval = (int16_t)(r(3) + 1);
        if (in.ident & IDENT_CURSED)
            a.pval = (int16_t)-a.pval;
    }
    cap(a.pval, 11);

    // dd * (ds + 1) is twice the average roll. Under the limit 29, 5d8 (45) drops to 4d8 (36) and
    // then 3d8 (27); a single die is never taken away.
    int limit = (k->flags4 & TR4_MUST2H) ? 54 : (k->flags4 & TR4_SHOULD2H) ? 39 : 29;
    while (a.dd * (a.ds + 1) > limit && a.dd >= 2)
        a.dd--;
    if (a.dd == 0)
        a.dd = 1;
    int most_dd = k->dd + (k->dd >= 7 ? 3 : 2);
    if (a.dd > most_dd)
        a.dd = (uint8_t)most_dd;
    if (a.ds > k->ds + 2)
        a.ds = (uint8_t)(k->ds + 2);

    if (k->tval == TV_MSTAFF) {
        a.flags3 &= ~TR3_NO_MAGIC;
        if (a.pval != 0)
            a.flags1 |= TR1_MANA;
        // A bonus over 10 counts as a flat 15 before the deduction: with pval 5 and a draw of 2 it
        // ends at 15 - 21 = -6.
        if (a.to_h > 10)
            a.to_h = 15;
        if (a.to_d > 10)
            a.to_d = 15;
        a.to_h = (int16_t)(a.to_h - 3 * (a.pval + r(5)));
        a.to_d = (int16_t)(a.to_d - 3 * (a.pval + r(5)));
    }
    bool spellbane = k->tval == TV_SWORD && k->sval == SV_SWORD_SPELLBANE;
    // Must come before limit_pval, which would otherwise apply the mana limits to this sword.
    if (spellbane)
        a.flags1 &= ~TR1_MANA;
    limit_pval(&a);
    int most = k->tval == TV_GLOVES ? 6 : 30;
    cap(a.to_h, most);
    cap(a.to_d, most);
    // Runs after the caps, since the band is chosen from the final to_h and to_d, a sum of at most
    // 60.
    if (spellbane) {
        a.flags4 |= TR4_ANTIMAGIC_50;
        add_antimagic_field(&a);
    }
    return true;
}

void name_random_artifact(const object_type *o_ptr, char *buf, size_t size)
{
    if (!buf || size == 0)
        return;
    buf[0] = '\0';
    if (!o_ptr)
        return;
    // A fresh start from the seed keeps the name independent of how many draws the build used.
    rand_quick_guard quick(o_ptr->name3);
    char line[1024];
    if (get_random_line("randarts.txt", 0, line) != 0) {
        r(2);
        return;
    }
    if (line[0] >= 'a' && line[0] <= 'z')
        line[0] = (char)(line[0] - 'a' + 'A');
    if (r(2) != 0)
        std::snprintf(buf, size, "of %s", line);
    else
        std::snprintf(buf, size, "'%s'", line);
}
