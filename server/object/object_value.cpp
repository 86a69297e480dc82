/*
 * Prices one unit of an object in gold, either as one player knows it or, with Ind 0, with
 * everything known. get_object_value chooses between the full computation and a rough guess, then
 * takes off the discount. The full computation starts from the kind's cost, swaps in or adds
 * artifact and ego costs, then adds what the bonuses exceed the kind by. Powers are priced from
 * the object's merged flag words after the kind's own flags are masked out, so nothing the kind's
 * cost covers is charged twice. A result of 0 means worthless and often ends the computation
 * early.
 */
#include "object/object_value.h"

#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/ego_powers.h"
#include "object/flavour.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/random_artifact.h"
#include "object/tval.h"
#include "magic/school.h"

// Bit numbers follow the data files' flag lists.
constexpr uint32_t bit(int n)
{
    // n must lie in 0 to 31. The unsigned 1 keeps bit 31 from landing in a sign bit.
    return 1u << n;
}

// Gives null for an empty object, an index outside the table or a table not yet loaded. The two
// value functions then answer 0, while compute_flags_value goes on without masking any kind flags.
static const object_kind_type *kind_of(const object_type *o)
{
    if (!k_info || o->k_idx < 1 || o->k_idx >= MAX_K_IDX)
        return nullptr;
    return &k_info[o->k_idx];
}

static bool known_to(int Ind, const object_type *o)
{
    return !Ind || object_known_to(Ind, o);
}

// Full knowledge needs IDENT_STORE on top of plain identification. It decides whether the extra
// powers of egos and random artifacts enter the price.
static bool fully_known_to(int Ind, const object_type *o)
{
    return !Ind || (known_to(Ind, o) && (o->ident & IDENT_STORE));
}

// What an unaware player guesses a flavoured object is worth.
static int64_t unaware_guess(int tval)
{
    switch (tval) {
    case 40: case 45: return 45;
    case 55: return 70;
    case 65: return 50;
    case 66: return 90;
    case 70: case 71: case 72: return 20;
    case 80: return 5;
    default: return 0;
    }
}

int64_t get_object_value(int Ind, const object_type *o_ptr)
{
    const object_kind_type *k = kind_of(o_ptr);
    if (!k)
        return 0;
    int64_t value;
    if (known_to(Ind, o_ptr)) {
        // A known curse or break outweighs every other property, so no price is computed.
        if (o_ptr->ident & (IDENT_BROKEN | IDENT_CURSED))
            return 0;
        value = compute_real_value(Ind, o_ptr);
    } else {
        // Without the sensed mark the object is priced as if sound, so the price does not give
        // away a curse the player has not noticed.
        if ((o_ptr->ident & IDENT_SENSED) && (o_ptr->ident & (IDENT_BROKEN | IDENT_CURSED)))
            return 0;
        value = object_aware_to(Ind, o_ptr) ? k->cost : unaware_guess(o_ptr->tval);
    }
    // The part taken off is rounded down: 45 gold at a discount of 25 loses 11 and leaves 34.
    if (o_ptr->discount)
        value -= value * o_ptr->discount / 100;
    return value;
}

// Linear up to 2, then n times 2 to the power n - 2: 3 gives 6, 4 gives 16, 5 gives 40. The
// caller's limit on p keeps the shift well inside 64 bits.
static int64_t bshift(int n)
{
    return n <= 2 ? n : (int64_t)n << (n - 2);
}

// p times 2 to the power p, so 3 gives 24. Zero and negative p give 0, and the cap at 40 keeps the
// shift valid.
static int64_t shl(int p)
{
    if (p <= 0)
        return 0;
    if (p > 40)
        p = 40;
    return (int64_t)p << p;
}

// The part of bonus b that the kind's own bonus kb does not explain: 8 against 3 gives 5. A kind
// with a negative bonus is not credited for the difference, so 8 against -2 gives 8, not 10.
static int32_t excess(int b, int kb)
{
    if (b <= 0 || b <= kb)
        return 0;
    return kb < 0 ? b : b - kb;
}

// Returns n unchanged up to the threshold t, negatives included, then doubles it for each full d
// steps beyond. With t 9 and d 4, 12 stays 12, 13 becomes 26 and 17 becomes 68. d must not be 0.
static int64_t curve(int n, int t, int d)
{
    if (n <= t)
        return n;
    int s = (n - t) / d;
    if (s > 40)
        s = 40;
    return (int64_t)n << s;
}

struct flag_words {
    uint32_t f1, f2, f3, f4, f5, esp;
};

static flag_words object_flags(const object_type *o)
{
    flag_words f;
    get_object_flags(o, &f.f1, &f.f2, &f.f3, &f.f4, &f.f5, &f.esp);
    return f;
}

// Prices the flags that scale with a bonus p, where q is the bonus the kind has built in. A p that
// reaches q is priced for the surplus, a smaller one as it stands. compute_real_value calls this
// once for bpval and once for pval.
static int64_t pval_powers(const object_type *o, const flag_words &f, int p, int q)
{
    if (p <= 0)
        return 0;
    if (p >= q)
        p -= q;
    if (p > 30)
        p = 30; // bonuses this large come only from damaged records
    int64_t v = 0;
    int n = 0;
    // The count of set bits among the low six of f1 acts both as a factor and inside bshift, so
    // several at once cost far more than their sum. With n 2 and p 3, bshift(5) is 40 and the
    // price is 2 * 40 * 200 = 16000.
    for (int s = 0; s < 6; s++)
        if (f.f1 & bit(s))
            n++;
    // For these rings two bits count as one, so a single bit adds nothing. With n 2 and p 3, h is
    // 1 and the price is bshift(4) * 300 = 4800.
    if (o->tval == TV_RING && o->sval >= 24 && o->sval <= 27) {
        int h = n / 2;
        if (h > 0)
            v += h * bshift(h + p) * 300;
    } else if (n > 0) {
        v += n * bshift(n + p) * 200;
    }
    int64_t pp = (int64_t)p * p;
    if (f.f5 & TR5_CRIT) v += pp * 5000;       // CRIT
    if (f.f5 & TR5_LUCK) v += shl(p) * 10;     // LUCK
    if (f.f1 & TR1_STEALTH) v += pp * 250;
    if (f.f1 & TR1_SEARCH) v += pp * 500;
    if (f.f5 & TR5_DISARM) v += pp * 100;       // DISARM
    if (f.f1 & TR1_INFRA) v += pp * 150;
    if (f.f1 & TR1_TUNNEL) v += pp * 175;
    if (f.f1 & TR1_BLOWS) v += shl(p) * 3000;
    if (f.f1 & TR1_SPELL) v += shl(p) * 4000;
    if (f.f1 & TR1_LIFE) v += shl(p) * 3000;
    if (f.f1 & TR1_MANA) v += (int64_t)p * 1000;
    if (f.f1 & TR1_SPEED) v += pp * (o->tval == TV_AMULET ? 5000 : 10000);
    return v;
}

// The object types whose bpval and pval are priced through pval_powers. The ranges rely on the
// numeric order of the tval constants, so a new tval inside one of them is included silently.
static bool pval_class(int tval)
{
    return tval == TV_MSTAFF || (tval >= TV_BOOMERANG && tval <= TV_AXE) ||
           (tval >= TV_BOOTS && tval <= TV_AMULET) || tval == TV_RING || tval == TV_TRAPKIT;
}

// A kind that costs nothing makes the object worthless whatever else it carries. Otherwise the
// steps run in order: artifact or ego cost, worthless cases, bonuses that scale flags, then the
// combat bonuses and charges of each type.
int64_t compute_real_value(int Ind, const object_type *o_ptr)
{
    const object_kind_type *k = kind_of(o_ptr);
    if (!k || k->cost == 0)
        return 0;
    int64_t value = k->cost;
    bool full = fully_known_to(Ind, o_ptr);
    flag_words f = object_flags(o_ptr);
    object_type *o = const_cast<object_type *>(o_ptr);

    // Listed artifacts have one flat price from their table, and none of the later steps applies
    // to them, not even the zero for curses below.
    if (o->name1 >= 1 && o->name1 <= 254)
        return a_info && o->name1 < MAX_A_IDX ? a_info[o->name1].cost : 0;

    if (o->name1 == ART_RANDART) {
        artifact_type rec;
        artifact_type *a = build_random_artifact(o, &rec) ? &rec : nullptr;
        // A record that cannot be built leaves only the kind's cost to price.
        if (a) {
            value = a->cost;
            // A player without full knowledge sees at most eight times the base price plus 10000.
            // For a kind costing 500 the cap is 14000, so a dearer artifact shows as 14000 and a
            // cheaper one shows its own cost.
            if (value && !full) {
                int64_t base = object_aware_to(Ind, o) ? k->cost : unaware_guess(o->tval);
                int64_t estimate = 8 * base + 10000;
                if (estimate < value)
                    value = estimate;
            }
            if (full)
                value += compute_flags_value(o);
            if (!value)
                return 0;
        }
    } else if (o->name2) {
        // An ego without a cost marks the whole object as worthless, rather than adding nothing to
        // the kind's cost. The second ego below follows the same rule.
        if (!e_info || o->name2 >= MAX_E_IDX || !e_info[o->name2].cost)
            return 0;
        value += e_info[o->name2].cost;
        // Flags are priced once, from the merged words, so the second ego adds just its own cost.
        if (full)
            value += compute_flags_value(o);
        if (o->name2b) {
            if (o->name2b >= MAX_E_IDX || !e_info[o->name2b].cost)
                return 0;
            value += e_info[o->name2b].cost;
        }
    }

    if ((f.f4 & TR4_CURSE_NO_DROP) || (f.f3 & TR3_AUTO_CURSE)) // CURSE_NO_DROP, AUTO_CURSE
        return 0;

    // A bonus is bad when it is negative and either below the kind's or the kind's is negative
    // too. Armour is spared the second case for to_h: a penalty of -2 built into the kind is no
    // defect there, while on a weapon it is.
    bool bad = false;
    bool armour = o->tval >= TV_BOOTS && o->tval <= TV_DRAG_ARMOR;
    if (o->to_h < 0 && (armour ? o->to_h < k->to_h : (o->to_h < k->to_h || k->to_h < 0)))
        bad = true;
    if (o->to_d < 0 && (o->to_d < k->to_d || k->to_d < 0))
        bad = true;
    if (o->to_a < 0 && (o->to_a < k->to_a || k->to_a < 0))
        bad = true;
    if (o->pval < 0 || o->bpval < 0)
        bad = true;
    // One positive bonus is enough to keep the object priced, so -3 to hit with +5 to damage still
    // goes on.
    if (bad && !(o->to_h > 0 || o->to_d > 0 || o->to_a > 0 || o->pval > 0 || o->bpval > 0))
        return 0;

    if (pval_class(o->tval)) {
        // The kind's built-in bonus is deducted once at most. With kind pval 2, bpval 5 and pval
        // 3, bpval absorbs it and the passes price 3 and 3. With bpval 0 the first pass is skipped
        // and a pval of 5 is priced as 3.
        int q = k->pval;
        int p1 = o->bpval;
        if (o->bpval >= q) {
            p1 = o->bpval - q;
            q = 0;
        }
        int passes[2] = {p1, o->pval};
        for (int pass = 0; pass < 2; pass++) {
            int p = passes[pass];
            if (p <= 0)
                continue;
            value += pval_powers(o, f, p, q);
            if (p >= q)
                q = 0;
            if (o->name2) {
                artifact_type ego_rec;
                build_ego_powers(o, &ego_rec);
                const artifact_type *ego = &ego_rec;
                // Once a pass has been priced, an ego object loses the flags that come from the
                // kind alone. The pval pass after a bpval pass then prices what the ego grants,
                // and the kind's flags are not multiplied by the ego's bonus as well.
                f.f1 &= ~(k->flags1 & 0x7FFFu & ~ego->flags1);
                uint32_t f5bits = TR5_CRIT | TR5_LUCK | TR5_DISARM;
                f.f5 &= ~(k->flags5 & f5bits & ~ego->flags5);
            }
        }
    }

    switch (o->tval) {
    case 6: case 15: case 19: case 20: case 21: case 22: case 23: case 24: case 46:
        value += 100 * (curve(excess(o->to_h, k->to_h), 9, 4) +
                        curve(excess(o->to_d, k->to_d), 9, 4) +
                        curve(excess(o->to_a, k->to_a), 9, 4));
        // Extra dice are priced when the sides still match the kind's: 3 dice of 5 sides on a kind
        // with 1 die add 100 * 5 * 2 = 1000.
        if (o->dd > k->dd && o->ds == k->ds && o->dd && o->ds)
            value += 100 * o->ds * curve(o->dd - k->dd, 1, 4);
        break;
    case 16: case 17: case 18:
        value += 5 * (curve(excess(o->to_h, k->to_h), 9, 4) + curve(excess(o->to_d, k->to_d), 9, 4));
        // Any nonzero pval multiplies the whole value reached so far, not just the bonuses, so
        // this must stay after the addition above.
        if (o->pval)
            value *= o->name1 == ART_RANDART ? 2 : 8;
        break;
    case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37: case 38:
        value += 100 * (curve(excess(o->to_h, k->to_h), 9, 4) +
                        curve(excess(o->to_d, k->to_d), 9, 4) +
                        curve(excess(o->to_a, k->to_a), 9, 4));
        break;
    case 40: case 45:
        // The race index comes from the object; an index beyond the table
        // adds nothing.
        if (o->tval == TV_RING && o->sval == SV_RING_POLYMORPH && r_info && o->pval > 0 &&
            o->pval < MAX_R_IDX)
            value += (int64_t)r_info[o->pval].level * r_info[o->pval].mexp;
        // Here the whole bonus counts, not the excess over the kind's, and a negative one lowers
        // the value. A to_d of 10 passes the threshold of 7 by one step and adds 2000.
        value += 100 * (curve(o->to_h, 12, 4) + curve(o->to_d, 7, 3) + curve(o->to_a, 11, 4));
        break;
    case 55:
        // Each point of pval adds a twentieth of the value: 400 with pval 10 becomes 600. The
        // division comes first, so a value below 20 gains nothing.
        value += (value / 20) * o->pval;
        break;
    case 65:
        // A stack of none would divide by zero; the charges then count once.
        value += ((value / 20) * o->pval) / (o->number ? o->number : 1);
        break;
    case TV_BOOK:
        // A one-spell folio is worth what its spell's level makes it; a
        // spell index the scripts never defined leaves the kind's value.
        if (o->sval == SV_BOOK_ONE_SPELL && spells && o->pval >= 0 && o->pval < max_spells) {
            // This replaces the value instead of adding to it: level 10 gives 15 * 12 * 12 = 2160.
            int64_t s = spells[o->pval].skill_level;
            value = 15 * (s + 2) * (s + 2);
        }
        break;
    default:
        break;
    }

    // Comes last so that it halves everything gathered above: 20000 becomes 10000, or 5000 with
    // the aggravating flag.
    if (o->name1 == ART_RANDART) {
        value >>= 1;
        if (f.f3 & TR3_AGGRAVATE) // AGGRAVATE
            value >>= 1;
    }
    return value;
}

// One priced flag: word indexes the array built in compute_flags_value and bit is the position
// within that word. A negative price marks a drawback.
struct flag_price {
    int word; // 1..5, 6 for esp
    int bit;
    int32_t price;
};

static const flag_price flag_prices[] = {
    {1, 15, 13000}, {1, 16, 3500}, {1, 17, 4500}, {1, 18, 3500}, {1, 19, 3500}, {1, 20, 3000},
    {1, 21, 3500}, {1, 22, 3500}, {1, 23, 3500}, {1, 24, 5500}, {1, 25, 5500}, {1, 26, 5500},
    {1, 27, 7500}, {1, 28, 7500}, {1, 29, 7500}, {1, 30, 5000}, {1, 31, 5000},
    {2, 0, 850}, {2, 1, 850}, {2, 2, 850}, {2, 3, 850}, {2, 4, 850}, {2, 5, 250},
    {2, 8, 15000}, {2, 9, 15000}, {2, 10, 15000}, {2, 11, 15000}, {2, 14, 4500}, {2, 15, 8500},
    {2, 16, 1250}, {2, 17, 1250}, {2, 18, 1250}, {2, 19, 1250}, {2, 20, 5000}, {2, 21, 2000},
    {2, 22, 2750}, {2, 23, 2750}, {2, 24, 8000}, {2, 25, 3500}, {2, 26, 10000}, {2, 27, 4000},
    {2, 28, 15000}, {2, 29, 7000}, {2, 30, 15000}, {2, 31, 20000},
    {3, 0, 3000}, {3, 1, 3000}, {3, 4, 2500}, {3, 5, 2500}, {3, 7, -15000}, {3, 14, 2000},
    {3, 12, 1250}, {3, 16, 750}, {3, 17, 2500}, {3, 18, 2250}, {3, 19, 10000}, {3, 20, 100},
    {3, 21, 100}, {3, 23, 100}, {3, 24, 100}, {3, 25, -12500}, {3, 27, -10000}, {3, 28, 750},
    {3, 29, -5000}, {3, 30, -12500}, {3, 31, -15000},
    {4, 4, 10000}, {4, 0, -15000}, {4, 1, 250000}, {4, 2, -12500}, {4, 5, -25000}, {4, 9, -10000},
    {5, 28, 30000}, {5, 27, 10000}, {5, 3, 5000}, {5, 4, 5000}, {5, 29, -100}, {5, 30, 10000},
    {5, 24, 2500},
    {6, 0, 5000}, {6, 1, 10000}, {6, 2, 20000}, {6, 3, 15000}, {6, 4, 20000}, {6, 5, 20000},
    {6, 6, 50000}, {6, 7, 15000}, {6, 8, 10000}, {6, 9, 10000}, {6, 10, 20000}, {6, 11, 20000},
    {6, 12, 10000}, {6, 31, 150000},
};

// The price of the flags an object has beyond its kind and the sure part of its first ego. The
// result can be negative.
int32_t compute_flags_value(const object_type *o_ptr)
{
    const object_kind_type *k = kind_of(o_ptr);
    flag_words f = object_flags(o_ptr);
    if (f.f5 & TR5_TEMPORARY) // TEMPORARY
        return 0;
    if (k) {
        f.f1 &= ~k->flags1;
        f.f2 &= ~k->flags2;
        f.f3 &= ~k->flags3;
        f.f4 &= ~k->flags4;
        f.f5 &= ~k->flags5;
        f.esp &= ~k->esp;
    }
    if (e_info && o_ptr->name2 && o_ptr->name2 < MAX_E_IDX) {
        const ego_item_type *e = &e_info[o_ptr->name2];
        for (int g = 0; g < EGO_GROUPS; g++) {
            // Groups with a chance of 100 or more come with every such ego, and the ego's cost
            // already pays for them. Flags from groups left to chance stay in and are priced.
            if (e->group_chance[g] <= 99)
                continue;
            f.f1 &= ~e->group_flags1[g];
            f.f2 &= ~e->group_flags2[g];
            f.f3 &= ~e->group_flags3[g];
            f.f4 &= ~e->group_flags4[g];
            f.f5 &= ~e->group_flags5[g];
            f.esp &= ~e->group_esp[g];
        }
    }
    // The unused first entry lets flag_price.word serve as the index without an offset.
    uint32_t words[7] = {0, f.f1, f.f2, f.f3, f.f4, f.f5, f.esp};
    int32_t total = (f.f3 & TR3_WRAITH) ? 250000 : 0; // WRAITH
    bool fuel = f.f4 & TR4_FUEL_LITE;                    // FUEL_LITE
    // A light that burns fuel gets nothing for shining or for resisting fire.
    if (!fuel) {
        if (f.f3 & TR3_LITE1) total += 750;
        if (f.f3 & TR3_IGNORE_FIRE) total += 100;
        if (f.f4 & TR4_LITE2) total += 1250;
        if (f.f4 & TR4_LITE3) total += 2750;
    }
    if (f.f3 & TR3_TELEPORT) // TELEPORT
        total += (o_ptr->ident & IDENT_CURSED) ? -7500 : 500;
    for (const flag_price &fp : flag_prices)
        if (words[fp.word] & bit(fp.bit))
            total += fp.price;
    // Ammunition counts a quarter, since the price is for a single missile: 1000 becomes 250.
    if (o_ptr->tval >= TV_SHOT && o_ptr->tval <= TV_BOLT)
        total >>= 2;
    return total;
}
