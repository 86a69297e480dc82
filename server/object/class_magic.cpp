/*
 * Rolls the random properties of jewellery, chests, lights, golem parts, rods, books, staffs and
 * wands once their kind is known. Both entry points first let a power of 2 or -2 choose an ego
 * type, then branch on the object's class and subtype to set its bonuses, charges, fuel or stored
 * choice. Bonuses combine a flat draw with a roll that depends on the level, and for many subtypes
 * a negative power then curses the object and turns the sign. Results are written straight into
 * the object passed in, and subtypes without a rule keep what they had.
 */
#include "object/class_magic.h"

#include "core/log.h"
#include "core/rand.h"
#include "magic/school.h"
#include "monster/monster_race.h"
#include "monster/monster_select.h"
#include "object/object_magic.h"
#include "object/object_name.h"
#include "object/tval.h"
#include "world/traps.h"

#include <vector>

// Draws from 0 to n - 1, so the result can index an array of n entries; callers that want 1 to n
// add one.
static int r(int n)
{
    return rand_int(n);
}

// The spell of a one-spell book: a school spell drawn at random and taken
// when a draw of three times its skill level comes out at most the level,
// at most FOLIO_SPELL_TRIES times; the first spell when none is taken, or
// when the scripts defined none.
constexpr int FOLIO_SPELL_TRIES = 1000;

// At level 10 a spell of skill level 5 is taken on 11 of 15 draws and one of skill level 20 on 11
// of 60, so deeper books lean towards harder spells without shutting out easy ones. The limit on
// tries guarantees an end when hardly any spell fits.
static int32_t draw_folio_spell(int level)
{
    if (!spells || max_spells < 1)
        return 0;
    for (int tries = 0; tries < FOLIO_SPELL_TRIES; tries++) {
        int i = r(max_spells);
        if (r(3 * spells[i].skill_level) <= level)
            return i;
    }
    return 0;
}

static int m(int n, int level)
{
    return roll_magic_bonus(n, level);
}

// Only the two extreme powers choose an ego type, the flag telling good from bad; powers -1 to 1
// leave the object as it is.
static void choose_power_ego(object_type *o_ptr, int level, int power)
{
    if (power == 2)
        choose_ego_type(level, o_ptr, true);
    else if (power == -2)
        choose_ego_type(level, o_ptr, false);
}

// "neg": a bad piece is cursed and its bonus turned against its wearer.
static void curse_if_bad(object_type *o_ptr, int power, int32_t *value)
{
    // The value must already hold its final positive size, so this comes after the roll: a bonus
    // of 4 at power -1 becomes -4 with the curse flag set, and at power 0 it stays 4.
    if (power >= 0)
        return;
    o_ptr->ident |= IDENT_CURSED;
    *value = -*value;
}

// The armour and combat bonuses are 16-bit fields while bpval is 32-bit, so the value passes
// through a wider copy and back.
static void curse_if_bad16(object_type *o_ptr, int power, int16_t *value)
{
    int32_t v = *value;
    curse_if_bad(o_ptr, power, &v);
    *value = (int16_t)v;
}

static void amulet_magic(object_type *o_ptr, int level, int power)
{
    switch (o_ptr->sval) {
    case 0: {
        o_ptr->ident |= IDENT_CURSED;
        // The flat draw gets a statement of its own because C++ does not fix which operand of a
        // sum is evaluated first; this way a given seed always yields the same draws. With 3 from
        // the draw and 2 from the roll, bpval becomes -6.
        int b = r(5);
        b += m(5, level);
        o_ptr->bpval = -(b + 1);
        int a = r(5);
        a += m(5, level);
        o_ptr->to_a = (int16_t)-(a + 1);
        break;
    }
    case 5: {
        int b = r(5);
        o_ptr->bpval = b + m(5, level) + 1;
        curse_if_bad(o_ptr, power, &o_ptr->bpval);
        break;
    }
    case 6: case 7: case 26: case 28:
        o_ptr->bpval = m(5, level) + 1;
        curse_if_bad(o_ptr, power, &o_ptr->bpval);
        break;
    case 8: case 23: case 25:
        o_ptr->bpval = m(3, level) + 1;
        break;
    // These carry no rolled bonus; a negative power shows only in the curse flag.
    case 13: case 14:
        if (power < 0)
            o_ptr->ident |= IDENT_CURSED;
        break;
    case 17:
        o_ptr->bpval = m(5, level) + 1;
        o_ptr->to_a = (int16_t)(m(6, level) + 1);
        // Only bpval turns negative on a bad piece; the armour bonus stays positive although the
        // amulet is cursed.
        curse_if_bad(o_ptr, power, &o_ptr->bpval);
        break;
    case 22:
        // This subtype asks for a good ego type at any power, even a negative one.
        choose_ego_type(level, o_ptr, true);
        break;
    case 24:
        o_ptr->bpval = m(2, level) + 1;
        o_ptr->to_a = (int16_t)(m(4, level) + 1);
        o_ptr->to_h = (int16_t)(m(5, level) + 1);
        o_ptr->to_d = (int16_t)(m(5, level) + 1);
        break;
    case 30: {
        int b = r(5);
        o_ptr->bpval = b + m(5, level) + 1;
        break;
    }
    case 31: case 39: {
        int n;
        if (o_ptr->sval == 31)
            n = r(5) + 1;
        else
            n = r(100) < 40 ? 3 : r(100) < 40 ? 4 : 5;
        o_ptr->bpval = r(n) + 1;
        if (power < 0) {
            o_ptr->ident |= IDENT_CURSED | IDENT_BROKEN;
            o_ptr->bpval = -o_ptr->bpval;
        }
        break;
    }
    case 33: {
        int b = r(5);
        o_ptr->bpval = b + m(5, level) + 1;
        o_ptr->to_h = (int16_t)(r(5) + 1);
        o_ptr->to_d = (int16_t)(r(5) + 1);
        break;
    }
    // Gains and drawbacks are mixed by design of the signs: bpval and to-dam are positive, armour
    // and to-hit negative. The power plays no part and no curse is set.
    case 34:
        o_ptr->bpval = m(2, level) + 1;
        o_ptr->to_a = (int16_t)-(m(13, level) + 1);
        o_ptr->to_h = (int16_t)-(m(10, level) + 1);
        o_ptr->to_d = (int16_t)(m(8, level) + 1);
        break;
    default:
        break;
    }
}

// The highest race index with a name below the ghost's row: the races the
// data files define.
static int loaded_race_count()
{
    if (!r_info)
        return 0;
    // Searching from the top gives the highest named index, not a true count, so unnamed rows may
    // lie below it. Callers must still test each race they draw.
    for (int i = GHOST_RACE - 1; i > 0; i--)
        if (r_info[i].name)
            return i;
    return 0;
}

static bool polymorph_race_fits(int r_idx, int power, int level)
{
    const monster_race_type *race = &r_info[r_idx];
    // The depth limit grows by five levels for each step of power: at level 10 and power 2, races
    // below level 20 qualify.
    return race->name && !(race->flags1 & RF1_UNIQUE) && race->level < 5 * power + level &&
           monster_set_permitted(race);
}

// The ring of mimicry takes the form of a common creature of about its depth;
// when none can be found it stays an empty ring of the first level.
static void polymorph_ring_magic(object_type *o_ptr, int level, int power)
{
    // Bad and plain powers count as 1, so the race limit always lies at least five levels beyond
    // the given level.
    if (power < 1)
        power = 1;
    o_ptr->pval = 0;
    int chosen = 0;
    // In 55 of 100 cases no race is looked for at all and the ring stays empty, with pval 0.
    if (r(100) < 45) {
        int count = loaded_race_count();
        for (int i = 0; count > 0 && i < POLYMORPH_RACE_DRAWS && !chosen; i++) {
            int r_idx = 1 + r(count);
            if (polymorph_race_fits(r_idx, power, level))
                chosen = r_idx;
        }
        if (!chosen && count > 0) {
            server_log("The ring of mimicry found no race in %d draws; looking through all.\n",
                       POLYMORPH_RACE_DRAWS);
            // Random draws can miss when few races fit, so the full list settles it: one of the
            // fitting races with equal chance, or none if there truly is none.
            std::vector<int> fitting;
            for (int r_idx = 1; r_idx <= count; r_idx++)
                if (polymorph_race_fits(r_idx, power, level))
                    fitting.push_back(r_idx);
            if (!fitting.empty())
                chosen = fitting[(size_t)r((int)fitting.size())];
        }
    }
    if (!chosen) {
        o_ptr->level = 1;
        return;
    }
    o_ptr->pval = chosen;
    int race_level = r_info[chosen].level;
    // All divisions are whole: race level 20 gives 2000 / 20 + 10 = 110, then 1000 / 110 = 9, so
    // the ring's level is 24. The test for 0 or less keeps the race level from being a zero
    // divisor.
    o_ptr->level = (int16_t)(race_level <= 0 ? 15 : 1000 / (2000 / race_level + 10) + 15);
    o_ptr->timeout = 3000 + r(3001);
}

static void ring_magic(object_type *o_ptr, int level, int power)
{
    switch (o_ptr->sval) {
    case 0:
        o_ptr->ident |= IDENT_CURSED;
        o_ptr->to_a = (int16_t)-(m(10, level) + 5);
        o_ptr->bpval = -(m(5, level) + 1);
        break;
    case 2: case 3:
        o_ptr->ident |= IDENT_CURSED;
        o_ptr->bpval = -(m(5, level) + 1);
        break;
    case 16: {
        int a = r(8);
        o_ptr->to_a = (int16_t)(a + m(10, level) + 6);
        curse_if_bad16(o_ptr, power, &o_ptr->to_a);
        break;
    }
    // Unlike the subtype above, these ignore the power and are never cursed here.
    case 17: case 18: case 19: {
        int a = r(5);
        o_ptr->to_a = (int16_t)(a + m(10, level) + 6);
        break;
    }
    case 23: case 61:
        o_ptr->bpval = m(5, level) + 1;
        curse_if_bad(o_ptr, power, &o_ptr->bpval);
        break;
    case 24: case 25: case 26: case 27:
        o_ptr->bpval = m(4, level) + 1;
        curse_if_bad(o_ptr, power, &o_ptr->bpval);
        break;
    case 28: {
        int h = r(8);
        o_ptr->to_h = (int16_t)(h + m(10, level) + 6);
        curse_if_bad16(o_ptr, power, &o_ptr->to_h);
        break;
    }
    case 29: {
        int d = r(8);
        o_ptr->to_d = (int16_t)(d + m(10, level) + 6);
        curse_if_bad16(o_ptr, power, &o_ptr->to_d);
        break;
    }
    case 30: {
        int d = r(6);
        o_ptr->to_d = (int16_t)(d + m(10, level) + 4);
        int h = r(6);
        o_ptr->to_h = (int16_t)(h + m(10, level) + 4);
        // Both bonuses share one curse, so the sign is turned here for the pair after both have
        // been rolled.
        if (power < 0) {
            o_ptr->ident |= IDENT_CURSED;
            o_ptr->to_d = (int16_t)-o_ptr->to_d;
            o_ptr->to_h = (int16_t)-o_ptr->to_h;
        }
        break;
    }
    case SV_RING_SPEED: {
        int b = r(5);
        o_ptr->bpval = b + m(5, level) + 1;
        // Each further point has an even chance, and the climb stops at 15. The cap comes before
        // the curse, so a bad ring is held to -15 in the same way.
        while (o_ptr->bpval < 15 && r(100) < 50)
            o_ptr->bpval++;
        if (o_ptr->bpval > 15)
            o_ptr->bpval = 15;
        curse_if_bad(o_ptr, power, &o_ptr->bpval);
        break;
    }
    case 48: {
        int a = r(5);
        o_ptr->to_a = (int16_t)(a + m(10, level) + 11);
        break;
    }
    case SV_RING_DUELLIST:
        o_ptr->bpval = m(3, level);
        // No 1 is added to this roll, so a result of 0 has to be lifted to 1. That must happen
        // before the curse, as afterwards it would turn a negative bonus into +1.
        if (o_ptr->bpval < 1)
            o_ptr->bpval = 1;
        curse_if_bad(o_ptr, power, &o_ptr->bpval);
        break;
    case 58:
        o_ptr->bpval = m(10, level);
        if (o_ptr->bpval < 1)
            o_ptr->bpval = 1;
        curse_if_bad(o_ptr, power, &o_ptr->bpval);
        break;
    case SV_RING_POLYMORPH:
        polymorph_ring_magic(o_ptr, level, power);
        break;
    default:
        break;
    }
}

void apply_jewellery_magic(object_type *o_ptr, int level, int power)
{
    if (!o_ptr || (o_ptr->tval != TV_AMULET && o_ptr->tval != TV_RING))
        return;
    // The ego type is chosen first; the subtype rules then assign their bonuses outright,
    // replacing any value already in those fields.
    choose_power_ego(o_ptr, level, power);
    if (o_ptr->tval == TV_AMULET)
        amulet_magic(o_ptr, level, power);
    else
        ring_magic(o_ptr, level, power);
}

// Charges run from base to base + range - 1, so {3, 2, 3} gives subtype 3 between 2 and 4. A range
// must be at least 1 to be drawn from.
struct charge_row {
    uint8_t sval;
    uint8_t base;
    uint8_t range;
};

static const charge_row staff_charges[] = {
    {0, 9, 8},   {1, 9, 8},   {2, 9, 8},   {3, 2, 3},   {25, 2, 3},  {29, 2, 3},  {4, 6, 4},
    {5, 6, 15},  {6, 5, 3},   {17, 5, 3},  {22, 5, 3},  {24, 5, 3},  {7, 7, 5},   {12, 7, 5},
    {16, 7, 5},  {20, 7, 5},  {21, 7, 5},  {8, 9, 20},  {10, 9, 20}, {9, 6, 5},   {11, 7, 15},
    {13, 7, 8},  {14, 9, 15}, {15, 9, 15}, {18, 2, 2},  {27, 2, 2},  {19, 3, 2},  {26, 3, 2},
    {23, 3, 6},  {28, 4, 5},  {33, 4, 5},
};

static const charge_row wand_charges[] = {
    {0, 9, 20},  {1, 9, 20},  {2, 4, 5},   {11, 4, 5},  {3, 7, 5},   {19, 7, 5},  {4, 5, 5},
    {5, 7, 8},   {13, 7, 8},  {14, 7, 8},  {16, 7, 8},  {18, 7, 8},  {33, 7, 8},  {6, 4, 8},
    {7, 7, 10},  {9, 7, 10},  {15, 7, 10}, {8, 9, 15},  {24, 9, 15}, {10, 7, 12}, {12, 4, 3},
    {34, 4, 3},  {17, 3, 6},  {23, 3, 6},  {20, 3, 5},  {21, 5, 8},  {22, 3, 4},  {25, 2, 2},
    {29, 2, 2},  {26, 2, 3},  {27, 2, 3},  {28, 2, 3},  {31, 4, 4},
};

// The table size is deduced from the array itself, so rows can be added without keeping a count.
// The first row that matches decides, and a subtype with no row keeps its pval.
template <size_t N>
static void give_charges(object_type *o_ptr, const charge_row (&table)[N])
{
    for (const charge_row &row : table)
        if (row.sval == o_ptr->sval) {
            o_ptr->pval = row.base + r(row.range);
            return;
        }
}

void apply_misc_magic(object_type *o_ptr, int level, int power)
{
    if (!o_ptr)
        return;
    choose_power_ego(o_ptr, level, power);
    uint32_t f1, f2, f3, f4, f5, esp;
    // The flags are read after the ego choice, so that they describe the object as it now stands.
    get_object_flags(o_ptr, &f1, &f2, &f3, &f4, &f5, &esp);
    switch (o_ptr->tval) {
    case TV_CHEST:
        // The kind index is checked against the table before its level is read; chests of a level
        // 0 kind get no trap.
        if (k_info && o_ptr->k_idx > 0 && o_ptr->k_idx < max_k_idx && k_info[o_ptr->k_idx].level)
            pick_object_trap(o_ptr);
        break;
    case TV_LITE:
        // Lights lose all three combat and armour bonuses here, whatever was set before. Only
        // those that burn fuel get a random supply, 1 to 5000 for a torch and 1 to 15000 for a
        // lantern.
        o_ptr->to_h = o_ptr->to_d = o_ptr->to_a = 0;
        if (f4 & TR4_FUEL_LITE) {
            if (o_ptr->sval == SV_LITE_TORCH)
                o_ptr->timeout = r(5000) + 1;
            else if (o_ptr->sval == SV_LITE_LANTERN)
                o_ptr->timeout = r(15000) + 1;
        }
        break;
    case TV_GOLEM:
        if (o_ptr->sval == 8)
            o_ptr->pval = m(8, level) + 1;
        else if (o_ptr->sval == 9)
            o_ptr->pval = m(15, level) + 1;
        break;
    case TV_ROD:
        o_ptr->pval = 0;
        break;
    case TV_BOOK:
        if (o_ptr->sval == SV_BOOK_ONE_SPELL)
            o_ptr->pval = draw_folio_spell(level);
        break;
    case TV_STAFF:
        give_charges(o_ptr, staff_charges);
        break;
    case TV_WAND:
        give_charges(o_ptr, wand_charges);
        break;
    default:
        break;
    }
}
