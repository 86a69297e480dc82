/*
 * Decides whether shots hit, whether blows and shots turn critical, and how far slays and brands
 * multiply damage. Both multipliers gather flags from the object, the attacker's form and his worn
 * items, settle fire against cold, write the brand text, then pick one factor and apply it at a
 * rate set by the kind of attack. The random draws are made once and shared, so text and damage
 * rest on the same flags. Without a player behind the index, the critical rolls use weight and
 * bonus alone and the multipliers return the damage unchanged. Results are held to 16 bits.
 */
#include "cmd/hit_rolls.h"

#include "core/message.h"
#include "core/rand.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/tval.h"
#include "player/player.h"
#include "player/skills.h"
#include "player/timed.h"

#include <cstdio>
#include <cstring>
#include <string>

// Callers work in 64 bits and narrow only here, so 40000 becomes 32767 and does not wrap negative.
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
    // The bound is exclusive, so rows must be in ascending order and the last must be open-ended.
    int below;
    const char *message;
    int mult, div, add;
};

// With 30 damage, a roll of 500 is a great hit: 5 * 30 / 3 + 10 = 60.
constexpr critical_band missile_bands[] = {
    {350, "It was a good hit!", 4, 3, 5},     {650, "It was a great hit!", 5, 3, 10},
    {900, "It was a superb hit!", 2, 1, 10},  {1100, "It was a *GREAT* hit!", 7, 3, 10},
    {INT32_MAX, "It was a *SUPERB* hit!", 8, 3, 15},
};

// With 30 damage, a roll of 950 falls in the fourth row: 7 * 30 / 3 + 20 = 90.
constexpr critical_band melee_bands[] = {
    {400, "It was a good hit!", 4, 3, 5},     {700, "It was a great hit!", 5, 3, 10},
    {900, "It was a superb hit!", 2, 1, 15},  {1300, "It was a *GREAT* hit!", 7, 3, 20},
    {INT32_MAX, "It was a *SUPERB* hit!", 8, 3, 25},
};

// The first row whose bound exceeds k applies, so a negative k still earns the lowest band. An
// index of 0 keeps the message quiet.
template <size_t N>
int16_t apply_band(int Ind, const critical_band (&bands)[N], int64_t k, int dam)
{
    for (const critical_band &b : bands) {
        if (k >= b.below)
            continue;
        if (Ind > 0)
            msg_print(Ind, b.message);
        // Multiplied before dividing, so rounding happens once: 10 damage in the first band gives
        // 40 / 3 = 13, plus 5.
        return clamp_damage((int64_t)b.mult * dam / b.div + b.add);
    }
    return clamp_damage(dam);
}

// The critical bonus of worn items plus 20, never below 1: the divisor of
// both critical rolls.
int64_t crit_divisor(const player_type *p)
{
    // Worn penalties can take the sum to zero or below, which would break the divisions; -30 gives
    // -10 and is raised to 1.
    int64_t d = (p ? (int64_t)p->xtra_crit : 0) + 20;
    return d < 1 ? 1 : d;
}

// Zero and negative ranges give 0, so callers may pass a difference that has gone negative.
int32_t roll_below(int64_t n)
{
    if (n <= 1)
        return 0;
    return rand_int(n > INT32_MAX ? INT32_MAX : (int32_t)n);
}

// Null for an index of 0 or less; callers then leave out all the player's terms.
player_type *roller(int Ind) { return Ind > 0 ? player_at_index(Ind) : nullptr; }

// Relies on the missile tvals forming one unbroken range from TV_SHOT to TV_BOLT.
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

// Null when he has no usable form, which the caller takes as no blows to draw from.
const monster_race_type *form_race_of(const player_type *p)
{
    if (!r_info || p->body_monster <= 0 || p->body_monster >= MAX_R_IDX)
        return nullptr;
    return &r_info[p->body_monster];
}

// The first flag word of an object, 0 for an empty one.
uint32_t first_flags(const object_type *o)
{
    // Empty slots give 0, so worn slots can be merged without checking each one.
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
    // The form lends a brand to bare blows and, if its first body part count is above zero, to
    // blows with an object, but never to missiles.
    if (form && !is_missile(o_ptr) && (!object || form->body_parts[0] > 0)) {
        uint32_t offers[MONSTER_BLOWS];
        // Each blow with dice gets one entry, even if it has no brand. A form with four such
        // blows, one of them fire, burns one time in four.
        int count = 0;
        for (const monster_blow_type &b : form->blow)
            if (b.d_dice > 0)
                offers[count++] = blow_brand(b.effect);
        if (count > 0)
            f1 |= offers[rand_int(count)];
    }

    // Walks the slots by number, so the worn items between these two must stay contiguous.
    for (int slot = INVEN_LEFT; slot <= INVEN_FEET; slot++)
        f1 |= first_flags(&p->inventory[slot]);

    // The launcher counts only when it matches the ammunition: with a sling in hand, an arrow
    // gains nothing from it.
    const object_type *bow = &p->inventory[INVEN_BOW];
    if (with_launcher && object && is_object(bow) && bow->tval == TV_BOW) {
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
    int n = __builtin_popcount(*f1 & ALL_BRANDS);
    // One of the pair is dropped with even odds. Fire, cold and acid count 3 and leave 2.
    if ((*f1 & TR1_BRAND_FIRE) && (*f1 & TR1_BRAND_COLD)) {
        *f1 &= rand_int(100) < 50 ? ~TR1_BRAND_FIRE : ~TR1_BRAND_COLD;
        // Five stays five although only four flags remain, because the text uses that count to
        // choose its wording for all elements.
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
constexpr brand_words brand_texts[] = {
    {TR1_BRAND_ACID, "covered in acid", "acid"},
    {TR1_BRAND_COLD, "covered with frost", "frost"},
    {TR1_BRAND_ELEC, "struck by electricity", "electricity"},
    {TR1_BRAND_FIRE, "enveloped in flames", "flames"},
    {TR1_BRAND_POIS, "contacted with poison", "poison"},
};

// The count must match the flags left in f1, except for the special five. The buffer is emptied
// first, so an attack without brands leaves an empty string.
void write_brand_text(const char *who, uint32_t f1, int n, char *text, size_t size)
{
    if (!text || size == 0)
        return;
    text[0] = '\0';
    if (n <= 0)
        return;
    std::string what;
    if (n >= 5) {
        what = "hit by the elements";
    } else if (n == 1 || n == 2) {
        // Acid and fire read "covered in acid and enveloped in flames". Frost as the second brand
        // is shortened, as only acid stands before it and "covered in" serves both.
        for (const brand_words &b : brand_texts) {
            if (!(f1 & b.flag))
                continue;
            if (what.empty())
                what = b.phrase;
            else
                what += std::string(" and ") + (b.flag == TR1_BRAND_COLD ? "frost" : b.phrase);
        }
    } else {
        // Counts down to place the last joiner: acid, frost and poison give "hit by acid, frost
        // and poison".
        int left = n;
        for (const brand_words &b : brand_texts) {
            if (!(f1 & b.flag))
                continue;
            what += what.empty() ? "hit by " : (left == 1 ? " and " : ", ");
            what += b.word;
            left--;
        }
    }
    snprintf(text, size, "%s is %s!", who, what.c_str());
}

// The same m is worth less outside melee with an object. For m = 3 and 100 damage: thrown 150,
// missile 180, other object 300, bare hands 160. Thrown is tested first, so a thrown arrow gets
// the thrown rate. An m of 1 leaves damage unchanged in each case.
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

// Factors do not add up or multiply together; the highest one that applies wins.
void at_least(int *m, int v)
{
    if (*m < v)
        *m = v;
}

} // namespace

bool test_missile_hit(int chance, int ac, bool visible)
{
    // One roll in ten is settled outright, half hits and half misses, whatever the skill or
    // armour.
    int k = rand_int(100);
    if (k < 10)
        return k < 5;
    if (chance <= 0)
        return false;
    // Rounded up, so a chance of 1 stays 1 and the roll below keeps a valid range.
    if (!visible)
        chance = (chance + 1) / 2;
    // Chance 100 against armour 40 needs 30 or more, which is 70 rolls in 100.
    return rand_int(chance) >= (int64_t)ac * 3 / 4;
}

int16_t missile_critical(int Ind, int weight, int plus, int dam)
{
    const player_type *p = roller(Ind);
    int64_t i = weight;
    if (p)
        i += 5 * ((int64_t)p->to_h + plus) + player_skill_scaled(p, SKILL_ARCHERY, 150) +
             50 * (int64_t)p->xtra_crit;
    // The sum is a chance out of 3500, so 350 means one shot in ten turns critical.
    if (rand_int(3500) + 1 > i)
        return clamp_damage(dam);
    int64_t k = (int64_t)weight + rand_int(700) + 1;
    // The bonus range grows with critical items: 600 - 600 = 0 without them, and 600 - 300 = 300
    // with 20. A penalty makes it negative, which rolls 0.
    if (p)
        k += roll_below(600 - 12000 / crit_divisor(p)) + player_skill_scaled(p, SKILL_ARCHERY, 100) + 1;
    return apply_band(p ? Ind : 0, missile_bands, k, dam);
}

// Lighter weapons score higher: weight 30 gives 80, and anything from 100 up gives 10.
int melee_handiness(int weight)
{
    int w = weight <= 100 ? 110 - weight : 10;
    return w < 10 ? 10 : w;
}

int16_t melee_critical(int Ind, int weight, int plus, int dam, bool crit_skill)
{
    const player_type *p = roller(Ind);
    int64_t to_h = p ? p->to_h : 0;
    int64_t xtra = p ? p->xtra_crit : 0;
    // A light weapon makes criticals more frequent, while weight is added to the severity roll
    // further down, so heavy weapons crit less often but harder.
    int64_t i = 5 * (to_h + plus) + 2 * melee_handiness(weight) + 50 * xtra;
    if (p) {
        i += player_skill_scaled(p, SKILL_MASTERY, 150);
        if (crit_skill)
            i += player_skill_scaled(p, SKILL_CRITS, 2000);
    }
    if (rand_int(5000) + 1 > i)
        return clamp_damage(dam);
    // Without critical items the divisor is 20, so 500 comes off and 501 goes on. With 20 of them
    // only 250 comes off, lifting the roll by 250.
    int64_t k = rand_int(700) + (int64_t)weight - 10000 / crit_divisor(p) + 501;
    if (p && crit_skill)
        k += roll_below(player_skill_scaled(p, SKILL_CRITS, 900)) + 1;
    return apply_band(p ? Ind : 0, melee_bands, k, dam);
}

int16_t slay_multiplier_monster(int Ind, const object_type *o_ptr, int dam, int m_idx, char *text,
                                size_t text_size, bool thrown)
{
    // Cleared before the checks, so a caller never shows stale text when damage comes back
    // unchanged.
    if (text && text_size)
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
    // Auras and the weapon's timed brand join only attacks made without a missile. The death aura
    // brings both cold and fire, so one of them is dropped when the brands are settled.
    if (!is_missile(o_ptr)) {
        if (player_skill_level(p, SKILL_AURA_SHIVER) > 29)
            f1 |= TR1_BRAND_COLD;
        if (player_skill_level(p, SKILL_AURA_DEATH) > 39)
            f1 |= TR1_BRAND_COLD | TR1_BRAND_FIRE;
        if (is_object(&p->inventory[INVEN_WIELD]) && p->brand > 0)
            f1 |= brand_flag(p->brand_t);
    }
    int n = settle_brands(&f1);
    // Written before immunities are considered, so the text can name a brand that adds no damage.
    write_brand_text(who, f1, n, text, text_size);

    // High skill stands in for a slay: undead from 30, demons from 40 and evil from 50.
    int hoffense = player_skill_level(p, SKILL_HOFFENSE);
    uint32_t r3 = r_ptr->flags3, r9 = r_ptr->flags9;
    // Starts at no bonus. An evil dragon hit with both slay evil and kill dragon ends at 5, not 7.
    int m = 1;
    if ((f1 & TR1_SLAY_ANIMAL) && (r3 & RF3_ANIMAL))
        at_least(&m, 2);
    if (((f1 & TR1_SLAY_EVIL) || hoffense > 49) && (r3 & RF3_EVIL))
        at_least(&m, 2);
    if (((f1 & TR1_SLAY_UNDEAD) || hoffense > 29) && (r3 & RF3_UNDEAD))
        at_least(&m, 3);
    if (((f1 & TR1_SLAY_DEMON) || hoffense > 39) && (r3 & RF3_DEMON))
        at_least(&m, 3);
    if ((f1 & TR1_SLAY_ORC) && (r3 & RF3_ORC))
        at_least(&m, 3);
    if ((f1 & TR1_SLAY_TROLL) && (r3 & RF3_TROLL))
        at_least(&m, 3);
    if ((f1 & TR1_SLAY_GIANT) && (r3 & RF3_GIANT))
        at_least(&m, 3);
    if ((f1 & TR1_SLAY_DRAGON) && (r3 & RF3_DRAGON))
        at_least(&m, 3);
    if ((f1 & TR1_KILL_DRAGON) && (r3 & RF3_DRAGON))
        at_least(&m, 5);
    if ((f1 & TR1_KILL_UNDEAD) && (r3 & RF3_UNDEAD))
        at_least(&m, 5);
    if ((f1 & TR1_KILL_DEMON) && (r3 & RF3_DEMON))
        at_least(&m, 5);

    // By brand: the race's immunity, susceptibility and resistance.
    struct brand_rule {
        uint32_t flag;
        bool immune, suscep, resist;
    } rules[] = {
        {TR1_BRAND_ACID, (r3 & RF3_IM_ACID) != 0, (r9 & RF9_SUSCEP_ACID) != 0, (r9 & RF9_RES_ACID) != 0},
        {TR1_BRAND_ELEC, (r3 & RF3_IM_ELEC) != 0, (r9 & RF9_SUSCEP_ELEC) != 0, (r9 & RF9_RES_ELEC) != 0},
        {TR1_BRAND_FIRE, (r3 & RF3_IM_FIRE) != 0, (r3 & RF3_SUSCEP_FIRE) != 0, (r9 & RF9_RES_FIRE) != 0},
        {TR1_BRAND_COLD, (r3 & RF3_IM_COLD) != 0, (r3 & RF3_SUSCEP_COLD) != 0, (r9 & RF9_RES_COLD) != 0},
        {TR1_BRAND_POIS, (r3 & RF3_IM_POIS) != 0, (r9 & RF9_SUSCEP_POIS) != 0, (r9 & RF9_RES_POIS) != 0},
    };
    // An immune race skips the brand but keeps any slay already found. Susceptibility is tested
    // before resistance and gives 6, more than any slay; resistance still leaves 2.
    for (const brand_rule &b : rules) {
        if (!(f1 & b.flag) || b.immune)
            continue;
        at_least(&m, b.suscep ? 6 : b.resist ? 2 : 3);
    }
    return clamp_damage(multiplied(o_ptr, dam, m, thrown));
}

int16_t slay_multiplier_player(int Ind, const object_type *o_ptr, int dam,
                               const player_type *q_ptr, char *text, size_t text_size,
                               bool thrown)
{
    if (text && text_size)
        text[0] = '\0';
    player_type *p = roller(Ind);
    if (!p || p->lev <= 0 || !q_ptr)
        return clamp_damage(dam);
    // No launcher flags and no slays count against a player; only brands can raise the multiplier.
    uint32_t f1 = gather_flags(p, o_ptr, false);
    int n = settle_brands(&f1);
    write_brand_text(q_ptr->name, f1, n, text, text_size);

    struct brand_rule {
        uint32_t flag;
        bool immune, resist;
    } rules[] = {
        {TR1_BRAND_ACID, q_ptr->immune_acid != 0, q_ptr->resist_acid != 0},
        {TR1_BRAND_ELEC, q_ptr->immune_elec != 0, q_ptr->resist_elec != 0},
        {TR1_BRAND_FIRE, q_ptr->immune_fire != 0, q_ptr->resist_fire != 0},
        {TR1_BRAND_COLD, q_ptr->immune_cold != 0, q_ptr->resist_cold != 0},
        {TR1_BRAND_POIS, q_ptr->immune_poison != 0, q_ptr->resist_pois != 0},
    };
    int m = 1;
    // With acid met by immunity and poison by resistance the result is 2; one unresisted brand
    // makes it 3, the most possible here.
    for (const brand_rule &b : rules) {
        if (!(f1 & b.flag) || b.immune)
            continue;
        at_least(&m, b.resist ? 2 : 3);
    }
    return clamp_damage(multiplied(o_ptr, dam, m, thrown));
}
