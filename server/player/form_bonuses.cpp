/*
 * Gives a player the abilities of the monster race whose body he wears. Three entry points do the
 * work, each looking the race up through form_race and doing nothing when there is none:
 * apply_form_bonuses for stats, speed, spells and resistances, apply_form_armour and
 * apply_form_damage for blending the form's own strength into the armour and damage sums. They add
 * to or average with what the player's fields hold at the call, so those fields must be computed
 * afresh before each round. Race flags are looked up by name once and then read through cached
 * masks.
 */
#include "player/form_bonuses.h"

#include "core/rand.h"
#include "core/server_packets.h"
#include "data/monster_flags.h"
#include "monster/monster_race.h"
#include "object/tval.h"
#include "player/bonuses.h"
#include "player/player.h"
#include "player/race_class.h"

#include <cstring>

// The race flags a form reads, by word and name; the bits come from the
// names table of the monster files, so the forms follow the data's own
// numbering.
#define FORM_FLAGS(X)                                                                              \
    X(2, STUPID) X(2, SMART) X(2, REFLECTING) X(2, INVISIBLE) X(2, EMPTY_MIND) X(2, WEIRD_MIND)    \
    X(2, REGENERATE) X(2, SHAPECHANGER) X(2, AURA_FIRE) X(2, AURA_ELEC) X(2, PASS_WALL)            \
    X(2, KILL_WALL)                                                                                \
    X(3, ORC) X(3, TROLL) X(3, GIANT) X(3, DRAGON) X(3, DEMON) X(3, UNDEAD) X(3, EVIL)             \
    X(3, ANIMAL) X(3, DRAGONRIDER) X(3, GOOD) X(3, NONLIVING) X(3, HURT_LITE) X(3, HURT_ROCK)      \
    X(3, SUSCEP_FIRE) X(3, SUSCEP_COLD) X(3, IM_ACID) X(3, IM_ELEC) X(3, IM_FIRE) X(3, IM_COLD)    \
    X(3, IM_POIS) X(3, RES_TELE) X(3, RES_NETH) X(3, RES_WATE) X(3, RES_PLAS) X(3, RES_NEXU)       \
    X(3, RES_DISE) X(3, NO_FEAR) X(3, NO_STUN) X(3, NO_CONF) X(3, NO_SLEEP)                        \
    X(4, UNMAGIC) X(4, S_ANIMAL) X(4, ROCKET) X(4, ARROW_1) X(4, ARROW_2) X(4, ARROW_3)            \
    X(4, ARROW_4) X(4, MOAN) X(4, BOULDER) X(4, BR_LITE) X(4, BR_DARK) X(4, BR_SOUN)               \
    X(4, BR_SHAR) X(4, BR_CHAO) X(4, BR_TIME) X(4, BR_MANA) X(4, BR_PLAS) X(4, BR_NETH)            \
    X(4, BR_NEXU) X(4, BR_DISE) X(4, BR_GRAV) X(4, BR_INER)                                        \
    X(5, DRAIN_MANA) X(5, MIND_BLAST) X(5, BRAIN_SMASH) X(5, MISSILE) X(5, BLIND)                  \
    X(6, HASTE) X(6, HAND_DOOM) X(6, HEAL) X(6, BLINK) X(6, TPORT) X(6, TELE_TO)                   \
    X(6, TELE_AWAY) X(6, TELE_LEVEL) X(6, TRAPS) X(6, FORGET)                                      \
    X(7, AQUATIC) X(7, CAN_SWIM) X(7, CAN_FLY) X(7, SPIDER) X(7, DISBELIEVE)                       \
    X(8, WILD_WOOD) X(8, WILD_VOLCANO) X(8, WILD_MOUNTAIN) X(8, NO_CUT)                            \
    X(9, HAS_LITE) X(9, SUSCEP_ACID) X(9, SUSCEP_ELEC) X(9, SUSCEP_POIS) X(9, RES_ACID)            \
    X(9, RES_ELEC) X(9, RES_FIRE) X(9, RES_COLD) X(9, RES_POIS) X(9, RES_LITE) X(9, RES_DARK)      \
    X(9, RES_BLIND) X(9, RES_SOUND) X(9, RES_SHARDS) X(9, RES_CHAOS) X(9, RES_TIME)                \
    X(9, RES_MANA) X(9, IM_WATER) X(9, IM_TELE)

// Built from the same list as form_flag_names, so a form_flag is also the index of its row there
// and of its mask. A new flag needs an entry in the list only.
enum form_flag {
#define FORM_ENUM(w, n) FORM_##n,
    FORM_FLAGS(FORM_ENUM)
#undef FORM_ENUM
    FORM_FLAG_COUNT
};

struct form_flag_name {
    int word;
    const char *name;
};

// The spelling in the list becomes the name that is looked up, so it must match the names table
// exactly; a name not found there gives an empty mask, and the flag then reads as absent on every
// race.
static const form_flag_name form_flag_names[FORM_FLAG_COUNT] = {
#define FORM_NAME(w, n) {w, #n},
    FORM_FLAGS(FORM_NAME)
#undef FORM_NAME
};

// The spell-set bit that no name of the set 5 list names ("XXX").
constexpr int SET5_UNNAMED_BIT = 13;

// An unknown word reads as having no flags, so a test on it fails quietly.
static uint32_t race_word(const monster_race_type *r, int word)
{
    switch (word) {
    case 1: return r->flags1;
    case 2: return r->flags2;
    case 3: return r->flags3;
    case 4: return r->flags4;
    case 5: return r->flags5;
    case 6: return r->flags6;
    case 7: return r->flags7;
    case 8: return r->flags8;
    case 9: return r->flags9;
    default: return 0;
    }
}

// The range check protects the index word - 1. A name missing from the table gives 0, since
// shifting by a negative bit would be undefined.
static uint32_t name_mask(int word, const char *name)
{
    if (word < 1 || word > 9)
        return 0;
    int bit = flag_bit_of(monster_flag_names[word - 1], name);
    return bit < 0 ? 0 : 1u << bit;
}

// The first call resolves the whole list by string search; later calls only read the array. A
// change to the names table after that first call would not be noticed.
static uint32_t mask_of(form_flag f)
{
    static uint32_t masks[FORM_FLAG_COUNT];
    static bool resolved = false;
    if (!resolved) {
        for (int i = 0; i < FORM_FLAG_COUNT; i++)
            masks[i] = name_mask(form_flag_names[i].word, form_flag_names[i].name);
        resolved = true;
    }
    return masks[f];
}

static bool has(const monster_race_type *r, form_flag f)
{
    return (race_word(r, form_flag_names[f].word) & mask_of(f)) != 0;
}

// Null means the player is in his own body or his form is not a usable race. The later functions
// rely on these checks and index the race and name tables without repeating them.
const monster_race_type *form_race(const player_type *p)
{
    if (!p || !r_info || p->body_monster < 1 || p->body_monster >= MAX_R_IDX)
        return nullptr;
    // Past the records the file held, the table holds no race.
    if (r_head && (uint32_t)p->body_monster >= r_head->max_records)
        return nullptr;
    // The name is an offset into the shared r_name text; an empty string there marks an unused
    // record.
    const monster_race_type *r = &r_info[p->body_monster];
    if (!r_name || !r_name[r->name])
        return nullptr;
    return r;
}

// Looks the name up afresh on each call instead of using the cached masks, so it also accepts
// flags that are not in the form list. False without a form.
bool form_has_flag(const player_type *p, int word, const char *name)
{
    const monster_race_type *r = form_race(p);
    return r && (race_word(r, word) & name_mask(word, name)) != 0;
}

// Works in int and then clamps, so 250 + 10 gives 255 instead of wrapping round to 4.
static void add8(uint8_t *v, int d)
{
    int n = *v + d;
    *v = (uint8_t)(n > 255 ? 255 : n < 0 ? 0 : n);
}

// Abilities that some races give their form, by race index.
enum race_gift {
    GIFT_SIGHT,           // see_inv, see_infra + 3
    GIFT_FEATHER,
    GIFT_FEATHER_VAMPIRE, // feather_fall, vampiric_melee 100
    GIFT_VAMPIRE,         // vampiric_melee 100
    GIFT_HALF_VAMPIRE,    // vampiric_melee 50
    GIFT_DARK,
    GIFT_LIGHT_BLIND_POIS,
    GIFT_BLIND_POIS,
    GIFT_BAREFOOT_DEX,    // DEX + 2 with nothing on the feet
    GIFT_BLIND_CLIMB,     // resist_blind; climb from level 30
    GIFT_FREE_ACT,
    GIFT_WATER_BEAST,
    GIFT_LIGHT,
    GIFT_LIGHT_SIGHT,     // resist_lite, see_inv
};

struct race_gift_row {
    int16_t first, last;  // race indices, both included
    race_gift gift;
};

// The caller goes through the whole table and gives the gift of every row that matches, so a race
// may stand in more than one row. The numbers are indices of the monster data and must follow it
// when races are renumbered.
static const race_gift_row race_gifts[] = {
    {65, 65, GIFT_SIGHT}, {100, 100, GIFT_SIGHT}, {133, 133, GIFT_SIGHT}, {152, 152, GIFT_SIGHT},
    {231, 231, GIFT_SIGHT}, {385, 385, GIFT_SIGHT}, {394, 394, GIFT_SIGHT},
    {477, 477, GIFT_SIGHT}, {507, 508, GIFT_SIGHT}, {533, 534, GIFT_SIGHT},
    {553, 553, GIFT_SIGHT}, {630, 630, GIFT_SIGHT}, {665, 665, GIFT_SIGHT},
    {667, 667, GIFT_SIGHT}, {690, 690, GIFT_SIGHT}, {774, 774, GIFT_SIGHT},
    {895, 895, GIFT_SIGHT}, {929, 933, GIFT_SIGHT}, {967, 967, GIFT_SIGHT},
    {973, 974, GIFT_SIGHT},
    {37, 37, GIFT_FEATHER}, {52, 52, GIFT_FEATHER}, {114, 114, GIFT_FEATHER},
    {141, 141, GIFT_FEATHER}, {179, 179, GIFT_FEATHER}, {187, 187, GIFT_FEATHER},
    {224, 224, GIFT_FEATHER}, {235, 235, GIFT_FEATHER}, {351, 351, GIFT_FEATHER},
    {377, 377, GIFT_FEATHER}, {406, 406, GIFT_FEATHER}, {484, 484, GIFT_FEATHER},
    {968, 968, GIFT_FEATHER},
    {391, 391, GIFT_FEATHER_VAMPIRE},
    {365, 365, GIFT_VAMPIRE},
    {432, 432, GIFT_HALF_VAMPIRE}, {520, 521, GIFT_HALF_VAMPIRE}, {623, 623, GIFT_HALF_VAMPIRE},
    {927, 927, GIFT_HALF_VAMPIRE}, {989, 989, GIFT_HALF_VAMPIRE},
    {122, 122, GIFT_DARK}, {178, 178, GIFT_DARK}, {182, 182, GIFT_DARK}, {226, 226, GIFT_DARK},
    {234, 234, GIFT_DARK}, {348, 348, GIFT_DARK}, {375, 375, GIFT_DARK}, {400, 400, GIFT_DARK},
    {564, 564, GIFT_DARK}, {657, 657, GIFT_DARK},
    {417, 417, GIFT_LIGHT_BLIND_POIS}, {456, 456, GIFT_LIGHT_BLIND_POIS},
    {511, 511, GIFT_LIGHT_BLIND_POIS}, {605, 605, GIFT_LIGHT_BLIND_POIS},
    {661, 661, GIFT_LIGHT_BLIND_POIS}, {1071, 1073, GIFT_LIGHT_BLIND_POIS},
    {652, 652, GIFT_BLIND_POIS},
    {74, 74, GIFT_BAREFOOT_DEX}, {539, 539, GIFT_BAREFOOT_DEX},
    {111, 111, GIFT_BLIND_CLIMB}, {865, 865, GIFT_BLIND_CLIMB},
    {258, 258, GIFT_FREE_ACT}, {281, 281, GIFT_FREE_ACT},
    {708, 708, GIFT_WATER_BEAST},
    {864, 864, GIFT_LIGHT},
    {945, 945, GIFT_LIGHT_SIGHT},
};

static void give_race_gift(player_type *p, race_gift gift)
{
    switch (gift) {
    case GIFT_SIGHT: p->see_inv = 1; add16(&p->see_infra, 3); break;
    case GIFT_FEATHER: p->feather_fall = 1; break;
    case GIFT_FEATHER_VAMPIRE: p->feather_fall = 1; p->vampiric_melee = 100; break;
    case GIFT_VAMPIRE: p->vampiric_melee = 100; break;
    case GIFT_HALF_VAMPIRE: p->vampiric_melee = 50; break;
    case GIFT_DARK: p->resist_dark = 1; break;
    case GIFT_LIGHT_BLIND_POIS: p->resist_lite = p->resist_blind = p->resist_pois = 1; break;
    case GIFT_BLIND_POIS: p->resist_blind = p->resist_pois = 1; break;
    // The slot is looked at on each call, so the bonus goes when something is put on the feet and
    // returns when it is taken off.
    case GIFT_BAREFOOT_DEX:
        if (!p->inventory[INVEN_FEET].k_idx)
            add16(&p->stat_add[A_DEX], 2);
        break;
    case GIFT_BLIND_CLIMB:
        p->resist_blind = 1;
        if (p->lev >= 30)
            p->climb = 1;
        break;
    case GIFT_FREE_ACT: p->free_act = 1; break;
    case GIFT_WATER_BEAST:
        p->slow_digest = 1, p->sensible_fire = 1, p->resist_water = 1;
        // Counts because gifts come after form_speed has set pspeed; given earlier, it would be
        // overwritten.
        add16(&p->pspeed, -2);
        p->can_swim = 1, p->pass_trees = 1;
        break;
    case GIFT_LIGHT: p->resist_lite = 1; break;
    case GIFT_LIGHT_SIGHT: p->resist_lite = 1; p->see_inv = 1; break;
    }
}

// Only for a race that form_race returned, which has made sure that r_name is there.
static const char *race_name(const monster_race_type *r)
{
    return r_name + r->name;
}

// Blows: the strength a form's blows give, and hold_life from draining ones.
static int form_strength(player_type *p, const monster_race_type *r)
{
    // Sums dice times sides over the blows, doubled and then quartered: four blows of 5d10 give
    // 400 / 4 = 100.
    int b = 0;
    for (const monster_blow_type &blow : r->blow) {
        // The four experience-draining effects.
        if (blow.effect >= 25 && blow.effect <= 28)
            p->hold_life = 1;
        b += blow.d_dice * blow.d_side * 2;
    }
    b /= 4;
    // Keeps the next division from dividing by 0 for a form without damaging blows.
    if (b < 1)
        b = 1;
    // A curve that flattens out: b = 1 gives -1, b = 100 gives 15000 / 200 = 75, 75 / 29 = 2, so
    // 1, and very large values end at 9. The points for kind below come on top.
    int s = 15000 / (15000 / b + 50) / 29 - 1;
    const char *name = race_name(r);
    // The search is for lower-case letters anywhere in the name; the animal flag keeps out other
    // creatures whose names merely contain them.
    if (std::strstr(name, "bear") && has(r, FORM_ANIMAL))
        s++;
    if (has(r, FORM_TROLL))
        s++;
    if (has(r, FORM_GIANT))
        s++;
    if (has(r, FORM_DRAGON) && (std::strstr(name, "Mature ") || r->d_char == 'D'))
        s++;
    return s;
}

// Shrinks the distance from 110: a fast form keeps 30 percent of it, a slow one a fifth. Speed 130
// becomes 116, or 115 for an Ent, whose 600 is first cut to 540; speed 100 becomes 108.
static int16_t form_speed(const player_type *p, const monster_race_type *r)
{
    int s = r->speed;
    if (s > 109) {
        int part = 30 * (s - 110);
        if (p->prace == RACE_ENT)
            part -= 60;
        return (int16_t)(part / 100 + 110);
    }
    return (int16_t)(110 - (110 - s) / 5);
}

static int form_stealth(const monster_race_type *r)
{
    // The heavier the body, the worse the stealth, from 2 down to -4. The limits belong to the
    // lighter step: 500 still gives 2, 501 gives 1.
    int32_t w = r->weight;
    if (w <= 500)
        return 2;
    if (w <= 1000)
        return 1;
    if (w <= 1500)
        return 0;
    if (w <= 4500)
        return -1;
    if (w <= 20000)
        return -2;
    if (w <= 100000)
        return -3;
    return -4;
}

// Whether the form casts spells that make a caster of it.
static bool form_casts(const monster_race_type *r)
{
    // Masks of what does not count. Any other bit in words 5 and 6 makes the form a caster, also
    // one that has no name here, while of word 4 only S_ANIMAL counts, so breaths and arrows alone
    // do not.
    uint32_t set5_plain = mask_of(FORM_MIND_BLAST) | mask_of(FORM_BRAIN_SMASH) |
                          (1u << SET5_UNNAMED_BIT) | mask_of(FORM_MISSILE);
    uint32_t set6_plain = mask_of(FORM_TRAPS) | mask_of(FORM_FORGET);
    return has(r, FORM_S_ANIMAL) || (r->flags5 & ~set5_plain) || (r->flags6 & ~set6_plain);
}

// Each listed immunity gives its resistance; one immunity when a single one
// is listed, else one drawn from the list.
static void form_immunities(player_type *p, const monster_race_type *r)
{
    struct immunity {
        form_flag flag;
        int8_t *resist, *immune;
    } all[] = {
        {FORM_IM_ACID, &p->resist_acid, &p->immune_acid},
        {FORM_IM_ELEC, &p->resist_elec, &p->immune_elec},
        {FORM_IM_FIRE, &p->resist_fire, &p->immune_fire},
        {FORM_IM_COLD, &p->resist_cold, &p->immune_cold},
        {FORM_IM_POIS, &p->resist_pois, &p->immune_poison},
        {FORM_IM_WATER, &p->resist_water, &p->immune_water},
    };
    // Holds as many pointers as there are rows above; a further immunity needs a larger array.
    const immunity *listed[6];
    int count = 0;
    for (const immunity &im : all)
        if (has(r, im.flag)) {
            *im.resist = 1;
            listed[count++] = &im;
        }
    // The draw comes from the form's seed set in apply_form_bonuses, so a form with several
    // immunities keeps the same one at every recalculation until the seed changes.
    if (count == 1)
        *listed[0]->immune = 1;
    else if (count > 1)
        *listed[rand_int(count)]->immune = 1;
}

static void form_flag_abilities(player_type *p, const monster_race_type *r)
{
    // A form with a torso gets no light of its own unless it breathes light.
    if (has(r, FORM_HAS_LITE) && (!r->body_parts[1] || has(r, FORM_BR_LITE)))
        add16(&p->cur_lite, 1);
    if (has(r, FORM_WILD_WOOD) || has(r, FORM_ANIMAL))
        p->pass_trees = 1;
    if (has(r, FORM_WILD_VOLCANO) || has(r, FORM_WILD_MOUNTAIN))
        p->climb = 1;

    if (has(r, FORM_ORC))
        p->resist_dark = 1;
    if (has(r, FORM_TROLL) || has(r, FORM_GIANT))
        p->sustain_str = 1;
    if (has(r, FORM_DRAGONRIDER)) {
        p->feather_fall = 1;
        // From level 5 and level 30, the same steps at which race 13 is told of dragon telepathy
        // and flight in the level messages.
        if (p->lev > 4)
            p->telepathy |= ESP_DRAGON;
        if (p->lev > 29)
            p->fly = 1;
    }
    if (has(r, FORM_UNDEAD)) {
        p->resist_pois = p->resist_dark = p->resist_blind = p->no_cut = 1;
        p->reduce_insanity = 1;
        add16(&p->see_infra, 1);
    }
    if (has(r, FORM_NONLIVING)) {
        p->resist_pois = p->resist_fear = 1;
        // reduce_insanity is assigned, not raised, here and further down, so the last matching
        // flag decides: a NONLIVING form with MIND_BLAST ends at 1, and EMPTY_MIND, tested last,
        // always gives 2.
        p->reduce_insanity = 2;
    }
    if (r->d_char == 'U' && has(r, FORM_DEMON))
        p->resist_pois = 1;

    // Only the worst group counts, then GOOD adds 2: an undead form gets -2, one that is evil and
    // a demon -1, one both undead and good 0.
    int chr = 0;
    if (has(r, FORM_TROLL) || has(r, FORM_GIANT) || has(r, FORM_UNDEAD) || has(r, FORM_SPIDER))
        chr = -2;
    else if (has(r, FORM_EVIL) || has(r, FORM_ORC) || has(r, FORM_DEMON) || has(r, FORM_NONLIVING))
        chr = -1;
    if (has(r, FORM_GOOD))
        chr += 2;
    add16(&p->stat_add[A_CHR], chr);

    if (has(r, FORM_STUPID))
        add16(&p->stat_add[A_INT], -2);
    if (has(r, FORM_SMART))
        add16(&p->stat_add[A_INT], 2);
    // Four fifths of the level, so 40 at level 50.
    if (has(r, FORM_INVISIBLE))
        p->tim_invis_power = (int16_t)(p->lev * 4 / 5);
    if (has(r, FORM_REGENERATE))
        p->regenerate = 1;

    // The wraith time is set anew at each recalculation, so it lasts as long as the form does. The
    // drain on hit points applies even where the level forbids the wraith form.
    if (has(r, FORM_PASS_WALL)) {
        if (!level_forbids_wraith(p))
            p->tim_wraith = 30000;
        add8(&p->drain_hp, 1);
    }
    // Replaces whatever digging skill was summed up before.
    if (has(r, FORM_KILL_WALL))
        p->skill_dig = 20000;

    if (has(r, FORM_AURA_FIRE))
        p->sh_fire = 1;
    if (has(r, FORM_AURA_ELEC))
        p->sh_elec = 1;
    if (has(r, FORM_SHAPECHANGER))
        p->sh_cold = 1;

    if (has(r, FORM_MIND_BLAST))
        p->reduce_insanity = 1;
    if (has(r, FORM_BRAIN_SMASH))
        p->reduce_insanity = 2;

    // Pairs a race flag with the player's field it sets. The tables hold addresses inside this
    // player, so they are built on each call and cannot be static.
    struct flag_mark {
        form_flag flag;
        int8_t *mark;
    };
    // Holds the plain resistances to the base elements as well as the susceptibilities. Both may
    // be set at once; neither cancels the other here.
    const flag_mark susceptible[] = {
        {FORM_SUSCEP_FIRE, &p->sensible_fire}, {FORM_SUSCEP_COLD, &p->sensible_cold},
        {FORM_SUSCEP_ELEC, &p->sensible_elec}, {FORM_SUSCEP_ACID, &p->sensible_acid},
        {FORM_SUSCEP_POIS, &p->sensible_pois}, {FORM_RES_ACID, &p->resist_acid},
        {FORM_RES_ELEC, &p->resist_elec},      {FORM_RES_FIRE, &p->resist_fire},
        {FORM_RES_COLD, &p->resist_cold},      {FORM_RES_POIS, &p->resist_pois},
        {FORM_HURT_LITE, &p->sensible_lite},
    };
    for (const flag_mark &m : susceptible)
        if (has(r, m.flag))
            *m.mark = 1;
    if (has(r, FORM_DEMON) || has(r, FORM_UNDEAD))
        p->sensible_good = 1;
    if (has(r, FORM_UNDEAD))
        p->sensible_life = 1;

    form_immunities(p, r);

    // A flag may stand in two rows to set two fields, as RES_PLAS does for plasma and fire, and
    // two flags may share a field. Rows only ever store 1, so their order does not matter.
    const flag_mark resistances[] = {
        {FORM_RES_LITE, &p->resist_lite},    {FORM_RES_DARK, &p->resist_dark},
        {FORM_RES_BLIND, &p->resist_blind},  {FORM_RES_SOUND, &p->resist_sound},
        {FORM_RES_CHAOS, &p->resist_chaos},  {FORM_RES_TIME, &p->resist_time},
        {FORM_RES_MANA, &p->resist_mana},    {FORM_RES_SHARDS, &p->resist_shard},
        {FORM_RES_PLAS, &p->resist_plasma},  {FORM_HURT_ROCK, &p->resist_shard},
        {FORM_RES_TELE, &p->res_tele},       {FORM_IM_TELE, &p->res_tele},
        {FORM_RES_PLAS, &p->resist_fire},    {FORM_RES_WATE, &p->resist_water},
        {FORM_RES_NETH, &p->resist_neth},    {FORM_RES_NEXU, &p->resist_nexus},
        {FORM_RES_DISE, &p->resist_disen},   {FORM_NO_FEAR, &p->resist_fear},
        {FORM_NO_SLEEP, &p->free_act},       {FORM_NO_CONF, &p->resist_conf},
        {FORM_NO_STUN, &p->resist_sound},    {FORM_NO_CUT, &p->no_cut},
        {FORM_CAN_FLY, &p->fly},             {FORM_CAN_SWIM, &p->can_swim},
        {FORM_REFLECTING, &p->reflect},
    };
    for (const flag_mark &m : resistances)
        if (has(r, m.flag))
            *m.mark = 1;

    // A level 40 form adds 40 / 2 + 20 = 40 to the strength and 40 / 15 + 3 = 5 to the second
    // value; add8 stops both at 255.
    if (has(r, FORM_DISBELIEVE)) {
        add8(&p->antimagic, r->level / 2 + 20);
        add8(&p->antimagic_dis, r->level / 15 + 3);
    }
    if (has(r, FORM_WEIRD_MIND))
        p->reduce_insanity = 1;
    if (has(r, FORM_EMPTY_MIND))
        p->reduce_insanity = 2;

    // A form withstands what it breathes. Gravity and inertia breath give feather fall and free
    // action instead, and plasma breath gives fire resistance only.
    const flag_mark breaths[] = {
        {FORM_BR_LITE, &p->resist_lite},   {FORM_BR_DARK, &p->resist_dark},
        {FORM_BR_SOUN, &p->resist_sound},  {FORM_BR_SHAR, &p->resist_shard},
        {FORM_BR_CHAO, &p->resist_chaos},  {FORM_BR_TIME, &p->resist_time},
        {FORM_BR_MANA, &p->resist_mana},   {FORM_BR_PLAS, &p->resist_fire},
        {FORM_AQUATIC, &p->resist_water},  {FORM_BR_NETH, &p->resist_neth},
        {FORM_BR_NEXU, &p->resist_nexus},  {FORM_BR_DISE, &p->resist_disen},
        {FORM_BR_GRAV, &p->feather_fall},  {FORM_BR_INER, &p->free_act},
    };
    for (const flag_mark &m : breaths)
        if (has(r, m.flag))
            *m.mark = 1;
}

// After a change of form: the innate powers the form lends, and the end of
// a wraith form that the new one does not keep.
static void take_up_form(int Ind, player_type *p, const monster_race_type *r)
{
    // Cleared first, so the steps below run once per change of form and not at every
    // recalculation.
    p->body_changed = 0;
    // Cuts short any wraith time still running, whatever its source, to 1 and not to 0.
    if (!has(r, FORM_PASS_WALL) && p->tim_wraith)
        p->tim_wraith = 1;
    // Words 4 and 5 keep every spell except those named, ARROW_1 and ARROW_2 included, while word
    // 6 keeps only those named. A flag newly added to the data is thus lent from the first two and
    // withheld from the third.
    uint32_t set4_kept = ~(mask_of(FORM_UNMAGIC) | mask_of(FORM_S_ANIMAL) | mask_of(FORM_ROCKET) |
                           mask_of(FORM_ARROW_3) | mask_of(FORM_ARROW_4) | mask_of(FORM_MOAN) |
                           mask_of(FORM_BOULDER));
    uint32_t set5_kept = ~(mask_of(FORM_DRAIN_MANA) | mask_of(FORM_BLIND));
    uint32_t set6_kept = mask_of(FORM_HASTE) | mask_of(FORM_HAND_DOOM) | mask_of(FORM_HEAL) |
                         mask_of(FORM_BLINK) | mask_of(FORM_TPORT) | mask_of(FORM_TELE_TO) |
                         mask_of(FORM_TELE_AWAY) | mask_of(FORM_TELE_LEVEL);
    p->innate_spells[0] = (int32_t)(r->flags4 & set4_kept);
    p->innate_spells[1] = (int32_t)(r->flags5 & set5_kept);
    p->innate_spells[2] = (int32_t)(r->flags6 & set6_kept);
    send_spell_info(Ind, 0, 0, 0, "nothing");
}

void apply_form_bonuses(int Ind)
{
    player_type *p = player_at_index(Ind);
    const monster_race_type *r = form_race(p);
    if (!r)
        return;
    // Every draw below comes from the form's own seed; the main sequence
    // and the quick state are given back whichever way this returns.
    rand_quick_guard seeded(p->form_seed);

    add16(&p->stat_add[A_STR], form_strength(p, r));
    // Assigned, not added: the speed summed up so far is lost, so other speed bonuses must be
    // applied after this.
    p->pspeed = form_speed(p, r);
    add16(&p->skill_stl, form_stealth(r));
    if (p->skill_stl < 0)
        p->skill_stl = 0;

    const object_type *bow = &p->inventory[INVEN_BOW];
    // The extra shot needs an arrow flag of the first three and a real TV_BOW in the slot; the
    // second one also a frequency above 30 and one of three bow kinds.
    if ((has(r, FORM_ARROW_1) || has(r, FORM_ARROW_2) || has(r, FORM_ARROW_3)) && bow->k_idx &&
        bow->tval == TV_BOW) {
        add16(&p->num_fire, 1);
        if (r->freq_innate > 30 && (bow->sval == 2 || bow->sval == 12 || bow->sval == 13))
            add16(&p->num_fire, 1);
    }

    // The steps add up. A frequency of 31 to 49 gives 1 spell, 1 INT and 10 mana; 50 to 99 gives
    // 2, 3 and 30; 100 gives 3, 5 and 40. At 30 or less a caster gets nothing.
    if (form_casts(r)) {
        if (r->freq_innate > 30) {
            add16(&p->num_spell, 1), add16(&p->stat_add[A_INT], 1), add16(&p->mana_bonus, 10);
        }
        if (r->freq_innate > 49) {
            add16(&p->num_spell, 1), add16(&p->stat_add[A_INT], 2), add16(&p->mana_bonus, 20);
        }
        if (r->freq_innate == 100) {
            add16(&p->num_spell, 1), add16(&p->stat_add[A_INT], 2), add16(&p->mana_bonus, 10);
        }
    }

    for (const race_gift_row &g : race_gifts)
        if (p->body_monster >= g.first && p->body_monster <= g.last)
            give_race_gift(p, g.gift);

    form_flag_abilities(p, r);

    if (p->body_changed)
        take_up_form(Ind, p, r);
}

void apply_form_armour(player_type *p)
{
    const monster_race_type *r = form_race(p);
    if (!r)
        return;
    const uint8_t *bp = r->body_parts;   // weapons, torsos, arms, fingers, heads, legs
    // Weighs the body parts that can carry armour, from 0 for none to 7 for all. Druids count as 4
    // in any form, and shamans as 7 in the shapes 'E' and 'G'.
    int cover;
    if (p->pclass == CLASS_DRUID)
        cover = 4;
    else if (p->pclass == CLASS_SHAMAN && (r->d_char == 'E' || r->d_char == 'G'))
        cover = 7;
    else
        cover = (bp[4] ? 1 : 0) + (bp[1] ? 3 : 0) + (bp[2] ? 2 : 0) + (bp[5] ? 1 : 0);
    // The fewer parts can be covered, the more the form's own armour counts: with 7 it is taken as
    // it is, with 0 it is doubled, so 50 becomes 100.
    int n = r->ac * 14 / (cover + 7);
    // A form weaker than the worn total weighs a quarter, a stronger one half. With ac 60, to_a 40
    // and n 60 the result is 45 + 45 = 90; with 20, 20 and 100 it is 10 + 60 = 70. The displayed
    // values follow the branch chosen by the real ones.
    if (n < p->to_a + p->ac) {
        p->ac = (int16_t)(p->ac * 3 / 4);
        p->to_a = (int16_t)((n + 3 * p->to_a) / 4);
        p->dis_ac = (int16_t)(p->dis_ac * 3 / 4);
        p->dis_to_a = (int16_t)((n + 3 * p->dis_to_a) / 4);
    } else {
        p->ac = (int16_t)(p->ac / 2);
        p->to_a = (int16_t)((p->to_a + n) / 2);
        p->dis_ac = (int16_t)(p->dis_ac / 2);
        p->dis_to_a = (int16_t)((n + p->dis_to_a) / 2);
    }
}

void apply_form_damage(player_type *p)
{
    const monster_race_type *r = form_race(p);
    if (!r)
        return;
    // Sums the average roll of each blow: 5d7 gives 5 * 8 / 2 = 20.
    int a = 0;
    for (const monster_blow_type &blow : r->blow)
        a += blow.d_dice * (blow.d_side + 1) / 2;
    int q = a / 4;
    // Flattens high damage: q = 20 gives 4000 / 95 + 1 = 43, q = 50 gives 81, and the result never
    // passes 201. A q of 0 stays 0, which also avoids dividing by it.
    int h = q > 0 ? 4000 / (1500 / q + 20) + 1 : q;
    // Same idea as for armour: a weaker form weighs two sevenths, a stronger one half. The form's
    // share goes into to_d alone, while to_d_melee only shrinks. With 40, 30 and h = 43 they
    // become 40 and 21; with 10 and 5 they become 26 and 2.
    if (p->to_d + p->to_d_melee > h) {
        p->to_d = (int16_t)((5 * p->to_d + 2 * h) / 7);
        p->to_d_melee = (int16_t)(5 * p->to_d_melee / 7);
        p->dis_to_d = (int16_t)((5 * p->dis_to_d + 2 * h) / 7);
    } else {
        p->to_d = (int16_t)((h + p->to_d) / 2);
        p->to_d_melee = (int16_t)(p->to_d_melee / 2);
        p->dis_to_d = (int16_t)((h + p->dis_to_d) / 2);
    }
}
