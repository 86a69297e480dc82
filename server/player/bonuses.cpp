/*
 * Rebuilds a player's derived numbers (stat adjustments, speed, skills, resistances, light, armour
 * and hit bonuses) from nothing each time it runs. recompute_player_bonuses clears the old
 * results, then layers body, race, class, skills, pack, worn objects and timed effects onto the
 * same player record. Later steps read what earlier ones left there, so their order matters: stats
 * are settled before the load and armour steps that depend on them. Values from before the pass
 * are kept aside to decide what has to be redrawn or recalculated. The tables turn a stat index
 * from stat_index into a game value.
 */
#include "player/bonuses.h"
#include "player/form_bonuses.h"

#include "core/intern.h"
#include "data/config.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/ego_powers.h"
#include "object/random_artifact.h"
#include "object/tval.h"
#include "player/combat.h"
#include "player/hostility.h"
#include "player/pending.h"
#include "player/player.h"
#include "core/tick.h"

#include <cstring>
#include <initializer_list>

// This table and the ones below share one index, the result of stat_index, so each holds 38
// entries. Entry 0 serves a stat of 3 or less, entry 15 serves 18 to 27, and entry 37 serves 238
// and up.
const uint8_t strength_throw_table[STAT_TABLE_SIZE] = {
    3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  20,  30,  40,  50,
    60,  70,  80,  90,  100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240,
};
const uint8_t dex_balance_table[STAT_TABLE_SIZE] = {
    0,  1,  2,  3,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10, 15, 15,
    20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 90, 95, 95, 100,
};
const uint8_t spell_stat_bonus[STAT_TABLE_SIZE] = {
    0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3,
    3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
};
const uint8_t chr_price_table[STAT_TABLE_SIZE] = {
    130, 125, 122, 120, 118, 116, 114, 112, 110, 108, 106, 104, 103, 102, 101, 100, 99, 98, 97,
    96,  95,  94,  93,  92,  91,  90,  89,  88,  87,  86,  85,  84,  84,  83,  83,  82, 81, 80,
};
// The load step multiplies the entry by 50 for the weight carried without loss of speed and by 10
// for the weight that costs one further point. An entry of 20 gives 1000 and 200.
const uint8_t carry_limit_table[STAT_TABLE_SIZE] = {
    5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24, 26,
    28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30,
};
const uint8_t weight_limit_table[STAT_TABLE_SIZE] = {
    4,  5,  6,  7,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 30, 35, 40,
    45, 50, 55, 60, 65, 70, 80, 80, 80, 80, 80, 90, 90, 90, 90, 90, 100, 100, 100,
};
const uint8_t blow_power_table[STAT_TABLE_SIZE] = {
    3,  4,  5,  6,  7,  8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  20,  30,  40,  50,
    60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240,
};
const uint8_t blow_speed_table[STAT_TABLE_SIZE] = {
    0, 0, 0, 0, 0, 0, 0, 1, 1, 1,  1,  1,  1,  1,  1,  1,  2,  2,  2,
    2, 3, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 20, 20,
};
const uint8_t digging_table[STAT_TABLE_SIZE] = {
    0,  0,  1,  2,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  10, 12, 15,
    18, 21, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 95, 100,
};
const uint8_t melee_hit_table[STAT_TABLE_SIZE] = {
    125, 126, 127, 127, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 129, 129, 129, 129,
    129, 129, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 143, 143,
};
const uint8_t hit_percent_table[STAT_TABLE_SIZE] = {
    20,  30,  40,  50,  60,  70,  75,  80,  85,  89,  93,  97,  100, 103, 106, 109, 111, 113, 115,
    116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 126, 127, 127, 128, 128, 129, 129, 130,
};
const uint8_t damage_table[STAT_TABLE_SIZE] = {
    126, 126, 127, 127, 128, 128, 128, 128, 128, 128, 128, 128, 128, 129, 130, 130, 130, 131, 131,
    131, 131, 131, 132, 133, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 146, 148,
};
const uint8_t armour_table[STAT_TABLE_SIZE] = {
    124, 125, 126, 127, 128, 128, 128, 128, 128, 128, 128, 128, 129, 129, 129, 130, 130, 130, 130,
    130, 131, 131, 131, 132, 133, 134, 135, 136, 137, 137, 138, 139, 140, 141, 142, 143, 144, 145,
};
const uint8_t disarm_int_table[STAT_TABLE_SIZE] = {
    0, 0, 0, 0, 0, 1, 1, 1, 1,  1,  1,  1,  2,  2,  2,  3,  3,  3,  4,
    4, 5, 6, 7, 8, 9, 10, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 19, 19,
};
const uint8_t disarm_dex_table[STAT_TABLE_SIZE] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1,  2,  2,  3,  3,  3,  4,
    4, 5, 5, 6, 6, 7, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 10, 10, 11,
};
const uint8_t saving_throw_table[STAT_TABLE_SIZE] = {
    0, 0, 0, 0, 0, 1, 1, 1, 1, 1,  1,  1,  2,  2,  2,  3,  3,  3,  3,
    3, 4, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
};

// Maps a stat value to a table index between 0 and 37, so the result can be used on the stat
// tables without a further check.
int stat_index(int v)
{
    // Up to 18 each point has its own index: 3 gives 0 and 18 gives 15. Values under 3 are held at
    // 0.
    if (v <= 18)
        return v < 3 ? 0 : v - 3;
    // Above 18 ten points make one step, counted from the same index 15. So 27 still gives 15, 28
    // gives 16, and 237 gives 21 + 15 = 36.
    if (v < 238)
        return (v - 18) / 10 + 15;
    // 238 and up share the last entry, however high the stat goes.
    return 37;
}

namespace {
// The flags5 bits that count from the kind alone.
constexpr uint32_t KIND_TR5_BITS = TR5_DISARM | TR5_LUCK | TR5_CRIT;


// What the equipment step gathers beside the record's own fields.
struct pass_totals {
    // Counts the worn objects with TR3_XTRA_SHOTS. It stays outside the player record because it
    // is handed to apply_weapon_and_skills at the end of the pass.
    int extra_shots = 0;
    // Sums the objects' values, not their number, so a negative value can pull it below zero.
    int extra_spells = 0;
};
} // namespace

// Finds the kind record of an object, or null when the table is not loaded or the index is outside
// 1 to MAX_K_IDX - 1. The caller treats null as a kind without flags.
static const object_kind_type *kind_of(const object_type *o)
{
    if (!k_info || o->k_idx <= 0 || o->k_idx >= MAX_K_IDX)
        return nullptr;
    return &k_info[o->k_idx];
}

// Adds to a 16-bit field and stops at its limits instead of wrapping. The sum is made in int
// first, so 32760 + 10 becomes 32767 and not a large negative number.
void add16(int16_t *field, int v)
{
    int r = *field + v;
    *field = (int16_t)(r > 32767 ? 32767 : (r < -32768 ? -32768 : r));
}

// A random artifact's life bonus counts only for a character strong enough.
static bool life_rule(const player_type *p, const object_type *o)
{
    if (o->name1 != ART_RANDART)
        return true;
    // One of three conditions is enough: being a total winner, having reached the artifact's
    // level, or being a former winner of level 50 or more while the fallenkings_etiquette setting
    // is on.
    return p->total_winner || p->lev >= o->level ||
           (p->once_winner && cfg.fallenkings_etiquette && p->lev > 49);
}

// True when the character stands on a jail grid, or on a dungeon floor flagged LF_NO_MAGIC. The
// equipment step asks this before it grants wraith form.
bool level_forbids_wraith(const player_type *p)
{
    level_cave cave = find_level_cave(&p->wpos);
    // The position is checked against the level's bounds before it indexes the grid. A level that
    // is not loaded skips the jail test and goes on to the floor flags.
    if (cave && p->py >= 0 && p->py < MAX_HGT && p->px >= 0 && p->px < MAX_WID &&
        (cave[p->py][p->px].info & CELL_JAIL))
        return true;
    // Floor flags are looked up only away from the surface, where wz is not 0.
    if (p->wpos.wz != 0) {
        stack_floor_type *f = find_stack_floor(&p->wpos);
        if (f && (f->flags & LF_NO_MAGIC))
            return true;
    }
    return false;
}

// A note of 0 means no inscription, and a string that cannot be found counts as having no dots.
static bool inscription_has_double_dot(const object_type *o)
{
    if (!o->note)
        return false;
    const char *s = interned_string(o->note);
    return s && std::strstr(s, "..") != nullptr;
}

// Race abilities (no form means body_monster 0).
static void apply_race_abilities(player_type *p)
{
    // Abilities tied to the character's own body are withheld while he wears a monster form. The
    // others in the switch stay with him in either case.
    bool plain = p->body_monster == 0;
    switch (p->prace) {
    case 1:
        p->resist_lite = 1;
        break;
    case 2:
        p->see_inv = 1, p->resist_lite = 1;
        break;
    case 3:
        p->sustain_dex = 1;
        // The bonus needs bare feet as well as his own body. It has to be in stat_add before the
        // stat loop of the pass turns the sums into stat values.
        if (plain && !p->inventory[INVEN_FEET].k_idx)
            p->stat_add[A_DEX] += 2;
        break;
    case 4:
        p->free_act = 1;
        break;
    case 5:
        p->resist_blind = 1;
        if (plain && p->lev >= 30)
            p->climb = 1;
        break;
    case 6:
    case 11:
        p->resist_dark = 1;
        break;
    case 7:
        p->sustain_str = 1;
        break;
    case 8:
        p->sustain_con = 1;
        break;
    case 9:
        p->resist_lite = 1, p->see_inv = 1, p->resist_time = 1;
        break;
    case 10:
        p->feather_fall = 1;
        if (plain)
            p->pass_trees = 1;
        break;
    case 12:
        p->slow_digest = 1, p->sensible_fire = 1, p->resist_water = 1;
        if (plain) {
            p->can_swim = 1, p->pass_trees = 1;
            // This adjusts a speed that the body step has already set. Run earlier, it would be
            // overwritten by that step's assignment.
            add16(&p->pspeed, -2);
        }
        if (p->lev > 3)
            p->see_inv = 1;
        // The senses build up with level because the bits are joined, not replaced. At level 25 he
        // senses animals, orcs, trolls and giants, and dragons join at level 30.
        if (p->lev > 9)
            p->telepathy |= ESP_ANIMAL;
        if (p->lev > 14)
            p->telepathy |= ESP_ORC;
        if (p->lev > 19)
            p->telepathy |= ESP_TROLL;
        if (p->lev > 24)
            p->telepathy |= ESP_GIANT;
        if (p->lev > 29)
            p->telepathy |= ESP_DRAGON;
        if (p->lev > 39)
            p->telepathy |= ESP_DEMON;
        if (p->lev > 49)
            p->telepathy |= ESP_EVIL;
        break;
    case 13:
        if (plain)
            p->feather_fall = 1;
        if (p->lev > 4)
            p->telepathy |= ESP_DRAGON;
        if (p->lev > 9)
            p->resist_fire = 1;
        if (p->lev > 14)
            p->resist_cold = 1;
        if (p->lev > 19)
            p->resist_acid = 1;
        if (p->lev > 24)
            p->resist_elec = 1;
        if (plain && p->lev >= 30)
            p->fly = 1;
        break;
    case 14:
        p->sensible_lite = 1, p->resist_dark = 1;
        if (p->lev >= 20)
            p->see_inv = 1;
        break;
    case RACE_VAMPIRE: {
        p->sensible_lite = 1, p->sensible_good = 1, p->sensible_life = 1;
        p->resist_dark = 1, p->resist_neth = 1, p->resist_pois = 1, p->resist_cold = 1;
        p->hold_life = 1;
        p->vampiric_melee = 50;
        const object_type *tool = &p->inventory[INVEN_TOOL];
        bool shaded = tool->k_idx && tool->tval == TV_TOOL && tool->sval == 7;
        // Daylight on the surface adds one to drain_hp unless light resistance is already set or
        // the tool slot holds the tool of sval 7. It is a count, and worn objects can raise it
        // further.
        if (p->wpos.wz == 0 && !night_surface && !p->resist_lite && !shaded)
            p->drain_hp++;
        // Grows by one every ten levels: level 9 gives 1, level 10 gives 2 and level 25 gives 3.
        p->cur_lite2 = (int16_t)(p->lev / 10 + 1);
        break;
    }
    default:
        break;
    }
}

// Clears what the pass builds up by adding or by setting flags. Without this, counters such as
// drain_hp would grow at each recompute and an ability would outlast the object that gave it.
// Speed and the skills are not cleared here, because the caller assigns their starting values.
static void reset_derived(player_type *p)
{
    p->aggravate = 0;
    p->ac = p->dis_ac = 0;
    p->to_h = p->dis_to_h = p->to_h_ranged = p->to_h_melee = 0;
    p->to_d = p->dis_to_d = p->to_d_ranged = p->to_d_melee = 0;
    p->to_a = p->dis_to_a = 0;
    p->teleport = 0;
    p->drain_exp = p->drain_mana = p->drain_hp = 0;
    p->bless_blade = 0;
    p->xtra_might = 0;
    p->impact = 0;
    p->see_inv = p->free_act = p->slow_digest = p->regenerate = 0;
    p->resist_time = p->resist_mana = p->resist_plasma = 0;
    p->immune_poison = p->immune_water = p->resist_water = 0;
    p->regen_mana = p->feather_fall = p->hold_life = 0;
    p->telepathy = 0;
    p->cur_lite = p->cur_lite2 = 0;
    p->lite = 0;
    p->sustain_str = p->sustain_int = p->sustain_wis = 0;
    p->sustain_dex = p->sustain_con = p->sustain_chr = 0;
    p->resist_acid = p->resist_elec = p->resist_fire = p->resist_cold = p->resist_pois = 0;
    p->resist_conf = p->resist_sound = p->resist_lite = p->resist_dark = p->resist_chaos = 0;
    p->resist_disen = p->resist_shard = p->resist_nexus = p->resist_blind = 0;
    p->resist_neth = p->resist_fear = 0;
    p->immune_acid = p->immune_elec = p->immune_fire = p->immune_cold = 0;
    p->sh_fire = p->sh_elec = p->sh_cold = 0;
    p->fly = p->can_swim = 0;
    p->luck_cur = 0;
    p->reduc_fire = p->reduc_elec = p->reduc_acid = p->reduc_cold = 0;
    p->climb = p->pass_trees = 0;
    p->anti_magic = 0;
    p->auto_id = 0;
    p->reflect = 0;
    p->no_cut = 0;
    p->reduce_insanity = 0;
    p->mana_bonus = p->life_bonus = p->xtra_hp = 0;
    p->item_black_breath = 0;
    // Tournament hostility is set by the event and lasts while he takes part.
    if (!(p->global_event_progress & TOURNEY_FINAL_DEATH))
        p->hostile_to_all = 0;
    p->invis = 0;
    // A worn object can set this power too. Clearing it while no timer runs makes the power end
    // when the object comes off, and a running timer keeps its own value.
    if (p->tim_invisibility == 0)
        p->tim_invis_power = 0;
    p->immune_neth = 0;
    p->dodge_level = 0;
    p->xtra_crit = 0;
    p->antimagic = p->antimagic_dis = 0;
    p->no_tele = p->res_tele = 0;
    p->sensible_fire = p->sensible_cold = p->sensible_acid = p->sensible_elec = 0;
    p->sensible_pois = p->sensible_lite = p->sensible_good = p->sensible_life = 0;
    p->anti_tele = 0;
    p->ty_curse = p->dg_curse = 0;
    p->extra_blows = 0;
    p->tval_xtra = p->tval_ammo = 0;
    p->vampiric_melee = 0;
    // These three start at one and not at zero.
    p->num_blow = p->num_fire = p->num_spell = 1;
}

// One worn object (the equipment step).
static void apply_worn_object(int Ind, player_type *p, int slot, pass_totals *t)
{
    // Applies one object's bonuses to the record, in order: the kind's base value, the object's
    // own value, abilities, armour, and last the general hit and damage bonuses. The caller passes
    // occupied slots only.
    object_type *o = &p->inventory[slot];
    p->total_weight += o->number * o->weight;

    // f1 and f5 are narrowed further down for egos and random artifacts, so the order of the tests
    // on them matters.
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);

    // A light without fuel gives nothing but its weight.
    if ((f4 & TR4_FUEL_LITE) && o->timeout <= 0)
        return;

    if (o->name1 == ART_ANTI_TELE)
        p->anti_tele = 1;

    const object_kind_type *k = kind_of(o);
    uint32_t kf1 = k ? k->flags1 : 0, kf5 = k ? k->flags5 : 0;
    // Two values can count: bpval, which belongs to the kind's flags, and pval, which belongs to
    // the object's own. They are applied in separate rounds.
    int b = o->bpval;
    // Such an object gives a third less mana when both the weapon and the arm slot are filled. A
    // value of 3 then gives 20 * 3 / 3 = 20 instead of 30.
    bool two_handed_mana = (f4 & TR4_SHOULD2H) && p->inventory[INVEN_WIELD].k_idx &&
                           p->inventory[INVEN_ARM].k_idx;
    bool life_counts = life_rule(p, o);

    // The kind's base value.
    if (kf1 & TR1_PVAL_MASK) {
        static const uint32_t stat_bits[STAT_COUNT] = {TR1_STR, TR1_INT, TR1_WIS,
                                                       TR1_DEX, TR1_CON, TR1_CHR};
        for (int i = 0; i < STAT_COUNT; i++)
            if (kf1 & stat_bits[i])
                add16(&p->stat_add[i], b);
        if (kf1 & TR1_STEALTH)
            add16(&p->skill_stl, b);
        // Search values are scaled, here and again for the object's own value: a value of 2 adds
        // 10 to searching and 6 to skill_fos. Digging takes 20 for each point and disarming 10.
        if (kf1 & TR1_SEARCH)
            add16(&p->skill_srh, 5 * b), add16(&p->skill_fos, 3 * b);
        if (kf1 & TR1_INFRA)
            add16(&p->see_infra, b);
        if (kf1 & TR1_TUNNEL)
            add16(&p->skill_dig, 20 * b);
        if (kf1 & TR1_SPEED)
            add16(&p->pspeed, b);
        if (kf1 & TR1_BLOWS)
            add16(&p->extra_blows, b);
        if (kf1 & TR1_SPELL)
            t->extra_spells += b;
        if (f1 & TR1_MANA)
            add16(&p->mana_bonus, two_handed_mana ? 20 * b / 3 : 10 * b);
        if ((f1 & TR1_LIFE) && life_counts)
            add16(&p->life_bonus, b);
    }
    if (kf5 & KIND_TR5_BITS) {
        if (f5 & TR5_DISARM)
            add16(&p->skill_dis, 10 * b);
        if (f5 & TR5_LUCK)
            p->luck_cur += b;
        if (f5 & TR5_CRIT)
            add16(&p->xtra_crit, b);
    }
    // Life does not add up from both values. On an object without ego or random powers whose kind
    // gave life above, a base of 1 and an own value of 2 run +1, -1, +2 and end at 2.
    if ((f1 & TR1_LIFE) && life_counts && o->pval && b)
        add16(&p->life_bonus, -b);

    // An ego or random artifact loses the kind's bonus flags it does not
    // grant itself, so the kind's value is not counted twice.
    if (o->name2) {
        artifact_type e;
        build_ego_powers(o, &e);
        // Take a kind that gives speed with bpval 3, on an ego object with pval 2. If the ego does
        // not grant speed the bit is cleared and the total is 3; if it does, the bit stays and the
        // total is 5.
        f1 &= ~(kf1 & TR1_PVAL_MASK & ~e.flags1);
        f5 &= ~(kf5 & KIND_TR5_BITS & ~e.flags5);
        // Either of the two ego slots can carry this. Unlike the rest of the step it can also
        // change the player-killing state, which reset_derived does not undo.
        if (o->name2 == EGO_HOSTILE_TO_ALL || o->name2b == EGO_HOSTILE_TO_ALL) {
            p->hostile_to_all = 1;
            if (cfg.use_pk_rules == 1) {
                p->pkill |= PKILL_SWITCHED;
                // The pass repeats while the object is worn, so the toggle is called only while
                // neither the allowed nor the wish bit is set.
                if (!(p->pkill & (PKILL_ALLOWED | PKILL_WISH)))
                    toggle_pkill(Ind, 50);
            }
        }
    }
    if (o->name1 == ART_RANDART) {
        artifact_type a;
        // If the artifact cannot be built, its flags stay as get_object_flags gave them.
        if (build_random_artifact(o, &a)) {
            f1 &= ~(kf1 & TR1_PVAL_MASK & ~a.flags1);
            f5 &= ~(kf5 & KIND_TR5_BITS & ~a.flags5);
        }
    }

    // The object's own value.
    int pv = (int16_t)o->pval;
    static const uint32_t stat_bits[STAT_COUNT] = {TR1_STR, TR1_INT, TR1_WIS, TR1_DEX, TR1_CON, TR1_CHR};
    for (int i = 0; i < STAT_COUNT; i++)
        if (f1 & stat_bits[i])
            add16(&p->stat_add[i], pv);
    if (f5 & TR5_LUCK)
        p->luck_cur += pv;
    if (f1 & TR1_MANA)
        add16(&p->mana_bonus, two_handed_mana ? 20 * pv / 3 : 10 * pv);
    if ((f1 & TR1_LIFE) && life_counts)
        add16(&p->life_bonus, pv);
    if (f1 & TR1_STEALTH)
        add16(&p->skill_stl, pv);
    if (f1 & TR1_SEARCH)
        add16(&p->skill_srh, 5 * pv), add16(&p->skill_fos, 3 * pv);
    if (f1 & TR1_INFRA)
        add16(&p->see_infra, pv);
    if (f1 & TR1_TUNNEL)
        add16(&p->skill_dig, 20 * pv);
    if (f1 & TR1_SPEED)
        add16(&p->pspeed, pv);
    if (f1 & TR1_BLOWS)
        add16(&p->extra_blows, pv);
    if (f5 & TR5_CRIT)
        add16(&p->xtra_crit, pv);
    if (f1 & TR1_SPELL)
        t->extra_spells += pv;
    if (f5 & TR5_DISARM)
        add16(&p->skill_dis, 10 * pv);

    // Abilities.
    bool cursed = o->ident & IDENT_CURSED;
    if (f5 & TR5_SENS_FIRE)
        p->sensible_fire = 1;
    if (f4 & TR4_AUTO_ID)
        p->auto_id = 1;
    if (f3 & TR3_XTRA_SHOTS)
        t->extra_shots++;
    if ((f3 & TR3_TY_CURSE) && cursed)
        p->ty_curse = 1;
    if ((f4 & TR4_DG_CURSE) && cursed)
        p->dg_curse = 1;
    if (f3 & TR3_AGGRAVATE)
        p->aggravate = 1;
    if (f3 & TR3_TELEPORT) {
        // An uncursed object inscribed ".." is kept from teleporting.
        if (!cursed && inscription_has_double_dot(o))
            p->teleport = 0;
        else
            p->teleport = 1;
    }
    if (f3 & TR3_DRAIN_EXP)
        p->drain_exp++;
    if (f5 & TR5_DRAIN_MANA)
        p->drain_mana++;
    if (f5 & TR5_DRAIN_HP)
        p->drain_hp++;
    // Four fifths of the level, so level 30 gives 24. It is set and not added, so a second such
    // object changes nothing, and the main pass copies it into invis later.
    if (f5 & TR5_INVIS)
        p->tim_invis_power = (int16_t)(p->lev * 4 / 5);
    if (f3 & TR3_BLESSED)
        p->bless_blade = 1;
    if (f3 & TR3_XTRA_MIGHT)
        p->xtra_might++;
    if (f3 & TR3_SLOW_DIGEST)
        p->slow_digest = 1;
    if (f3 & TR3_REGEN)
        p->regenerate = 1;
    if (f5 & TR5_RES_TIME)
        p->resist_time = 1;
    if (f5 & TR5_RES_MANA)
        p->resist_mana = 1;
    if (f5 & TR5_IM_POISON)
        p->immune_poison = 1;
    if (f5 & TR5_IM_WATER)
        p->immune_water = 1;
    if (f5 & TR5_RES_WATER)
        p->resist_water = 1;
    if (f5 & TR5_PASS_WATER)
        p->can_swim = 1;
    if (f5 & TR5_REGEN_MANA)
        p->regen_mana = 1;
    p->telepathy |= (int32_t)esp;
    if (f3 & TR3_SEE_INVIS)
        p->see_inv = 1;
    if (f3 & TR3_FEATHER)
        p->feather_fall = 1;
    if (f2 & TR2_FREE_ACT)
        p->free_act = 1;
    if (f2 & TR2_HOLD_LIFE)
        p->hold_life = 1;

    // Light.
    int r = ((f3 & TR3_LITE1) ? 1 : 0) + ((f4 & TR4_LITE2) ? 2 : 0) + ((f4 & TR4_LITE3) ? 3 : 0);
    add16(&p->cur_lite, r);
    // p->lite marks light that needs no fuel. A burning torch or lamp raises cur_lite without
    // setting it.
    if (r > 0 && !(f4 & TR4_FUEL_LITE))
        p->lite = 1;

    // Holy things and strong light hurt a vampire.
    if (p->prace == RACE_VAMPIRE && !cursed) {
        bool holy = f3 & TR3_BLESSED;
        // A light hurts when its radius is above 2, or when it is an artifact, blessed, or made
        // against evil or undead. An ordinary light of radius 2 does no harm. An object without
        // light hurts only if blessed or with TR1_KILL_UNDEAD. One object adds at most one to the
        // drain here, and cursed objects add none.
        if (r > 0 && (r > 2 || o->name1 || holy || (f1 & (TR1_SLAY_EVIL | TR1_SLAY_UNDEAD)) ||
                      (f1 & TR1_KILL_UNDEAD)))
            p->drain_hp++;
        else if (r == 0 && (holy || (f1 & TR1_KILL_UNDEAD)))
            p->drain_hp++;
    }

    if (f2 & TR2_IM_FIRE)
        p->immune_fire = 1;
    if (f2 & TR2_IM_ACID)
        p->immune_acid = 1;
    if (f2 & TR2_IM_COLD)
        p->immune_cold = 1;
    if (f2 & TR2_IM_ELEC)
        p->immune_elec = 1;
    // The reduction follows the armour enchantment: to_a of +6 gives 30, and a negative to_a
    // lowers the sum.
    if (f2 & TR2_REDUC_FIRE)
        add16(&p->reduc_fire, 5 * o->to_a);
    if (f2 & TR2_REDUC_COLD)
        add16(&p->reduc_cold, 5 * o->to_a);
    if (f2 & TR2_REDUC_ELEC)
        add16(&p->reduc_elec, 5 * o->to_a);
    if (f2 & TR2_REDUC_ACID)
        add16(&p->reduc_acid, 5 * o->to_a);
    // Pairs each resistance flag with its field in the record, so a new resistance needs one more
    // row here and a line in reset_derived.
    struct {
        uint32_t bit;
        int8_t *field;
    } const res[] = {
        {TR2_RES_ACID, &p->resist_acid},   {TR2_RES_ELEC, &p->resist_elec},
        {TR2_RES_FIRE, &p->resist_fire},   {TR2_RES_COLD, &p->resist_cold},
        {TR2_RES_POIS, &p->resist_pois},   {TR2_RES_FEAR, &p->resist_fear},
        {TR2_RES_CONF, &p->resist_conf},   {TR2_RES_SOUND, &p->resist_sound},
        {TR2_RES_LITE, &p->resist_lite},   {TR2_RES_DARK, &p->resist_dark},
        {TR2_RES_CHAOS, &p->resist_chaos}, {TR2_RES_DISEN, &p->resist_disen},
        {TR2_RES_SHARDS, &p->resist_shard}, {TR2_RES_NEXUS, &p->resist_nexus},
        {TR2_RES_BLIND, &p->resist_blind}, {TR2_RES_NETHER, &p->resist_neth},
    };
    for (const auto &e : res)
        if (f2 & e.bit)
            *e.field = 1;
    // The order must match the stat numbering, because the loop below uses one index for both this
    // array and the flag bit.
    int8_t *sustain[STAT_COUNT] = {&p->sustain_str, &p->sustain_int, &p->sustain_wis,
                                   &p->sustain_dex, &p->sustain_con, &p->sustain_chr};
    // Shifting by i relies on the six sustain flags being neighbouring bits in stat order,
    // beginning with TR2_SUST_STR.
    for (int i = 0; i < STAT_COUNT; i++)
        if (f2 & (TR2_SUST_STR << i))
            *sustain[i] = 1;

    // The timer is set to its full 30000 at each recompute while the object is worn. Where wraith
    // form is forbidden the timer is left as it stands.
    if ((f3 & TR3_WRAITH) && !level_forbids_wraith(p))
        p->tim_wraith = 30000;

    if (f4 & TR4_FLY)
        p->fly = 1;
    if (f4 & TR4_CLIMB) {
        bool handless_form = false;
        // The tool of sval 0 works in a monster form only if body_parts 2 and 3 are both non-zero.
        // Other climbing objects work in any form.
        if (o->tval == TV_TOOL && o->sval == 0 && p->body_monster && r_info &&
            p->body_monster < MAX_R_IDX) {
            const uint8_t *bp = r_info[p->body_monster].body_parts;
            handless_form = !bp[2] || !bp[3];
        }
        if (!handless_form)
            p->climb = 1;
    }
    if (f4 & TR4_IM_NETHER)
        p->immune_neth = 1;
    if (f5 & TR5_REFLECT)
        p->reflect = 1;
    if (f3 & TR3_SH_FIRE)
        p->sh_fire = 1;
    if (f3 & TR3_SH_ELEC)
        p->sh_elec = 1;
    if (f3 & TR3_NO_MAGIC)
        p->anti_magic = 1;
    if (f3 & TR3_NO_TELE)
        p->no_tele = 1;

    // The flags add up, and a positive sum of to_h and to_d weakens the field. With the 50 and 30
    // flags and +10,+15 the field is 80 - 25 = 55, held at 50, which adds 50 / 15 = 3 to
    // antimagic_dis. A field below 1 adds nothing.
    int field = ((f4 & TR4_ANTIMAGIC_50) ? 50 : 0) + ((f4 & TR4_ANTIMAGIC_30) ? 30 : 0) +
                ((f4 & TR4_ANTIMAGIC_20) ? 20 : 0) + ((f4 & TR4_ANTIMAGIC_10) ? 10 : 0);
    if (o->to_h + o->to_d > 0)
        field -= o->to_h + o->to_d;
    if (field > 50)
        field = 50;
    if (field >= 1) {
        // The sum is made in int and held at 255, since the field has only 8 bits. The pass lowers
        // the total to 75 after the last object.
        int am = p->antimagic + field;
        p->antimagic = (uint8_t)(am > 255 ? 255 : am);
        p->antimagic_dis = (uint8_t)(p->antimagic_dis + field / 15);
    }

    if (f4 & TR4_BLACK_BREATH)
        p->item_black_breath = 1;

    // The dis_ fields take the magic bonuses only when the object is known to the player, while
    // the base armour goes into both sets.
    bool known = object_known_to_player(p, o);
    add16(&p->ac, o->ac);
    add16(&p->dis_ac, o->ac);
    add16(&p->to_a, o->to_a);
    if (known)
        add16(&p->dis_to_a, o->to_a);

    // Objects in these four slots stop here, so their hit and damage bonuses do not enter the
    // general to_h and to_d. Whatever follows holds for the remaining slots only.
    if (slot == INVEN_WIELD || slot == INVEN_BOW || slot == INVEN_AMMO || slot == INVEN_TOOL)
        return;
    if (f5 & TR5_IMPACT)
        p->impact = 1;
    if (f1 & TR1_VAMPIRIC)
        p->vampiric_melee = -1;
    // On this dragon armour xtra2 is a set of bits, one for each immunity, and several can be set
    // together: 0x05 gives fire and electricity.
    if (o->tval == TV_DRAG_ARMOR && o->sval == 6) {
        if (o->xtra2 & 0x01)
            p->immune_fire = 1;
        if (o->xtra2 & 0x02)
            p->immune_cold = 1;
        if (o->xtra2 & 0x04)
            p->immune_elec = 1;
        if (o->xtra2 & 0x08)
            p->immune_acid = 1;
        if (o->xtra2 & 0x10)
            p->immune_poison = 1;
    }
    add16(&p->to_h, o->to_h);
    add16(&p->to_d, o->to_d);
    if (known) {
        add16(&p->dis_to_h, o->to_h);
        add16(&p->dis_to_d, o->to_d);
    }
}

// Runs the whole pass for one player. Without a player at the index or a loaded level it returns
// before touching anything, so the former values stay valid.
void recompute_player_bonuses(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || !find_level_cave(&p->wpos))
        return;

    const int16_t old_speed = p->pspeed;
    // These must be read before reset_derived clears them. Compared with the new values later,
    // they tell whether monsters or the armour display need a refresh.
    const int32_t old_telepathy = p->telepathy;
    const int8_t old_see_inv = p->see_inv;
    const int16_t old_dis_ac = p->dis_ac, old_dis_to_h = p->dis_to_h, old_dis_to_a = p->dis_to_a,
                  old_dis_to_d = p->dis_to_d;
    (void)old_speed;

    // Stat adjustments of the timed stat boost: STR, INT, DEX, CON and CHR
    // take the bonus it stored; WIS gets none.
    for (int i = 0; i < STAT_COUNT; i++)
        p->stat_add[i] = 0;
    if (p->xtrastat > 0)
        for (int s : {A_STR, A_INT, A_DEX, A_CON, A_CHR})
            p->stat_add[s] = p->xtrastat_bonus[s];

    reset_derived(p);
    pass_totals totals;

    // A race or class number past its table falls back to entry 0 instead of reading outside the
    // table.
    const player_race_type *rp = &race_table[p->prace < MAX_RACE ? p->prace : 0];
    const player_class_type *cp = &class_table[p->pclass < MAX_CLASS ? p->pclass : 0];
    // Infravision and the skills are assigned here, not added, which clears the last pass's
    // result. Later steps add to them, so this must come first.
    p->see_infra = rp->infra;
    p->skill_dis = (int16_t)(rp->r_dis + cp->c_dis);
    p->skill_dev = (int16_t)(rp->r_dev + cp->c_dev);
    p->skill_sav = (int16_t)(rp->r_sav + cp->c_sav);
    p->skill_stl = (int16_t)(rp->r_stl + cp->c_stl);
    p->skill_srh = (int16_t)(rp->r_srh + cp->c_srh);
    p->skill_fos = (int16_t)(rp->r_fos + cp->c_fos);
    p->skill_thn = (int16_t)(rp->r_thn + cp->c_thn);
    p->skill_thb = (int16_t)(rp->r_thb + cp->c_thb);
    p->skill_tht = (int16_t)(rp->r_thb + cp->c_thb);
    p->skill_dig = 0;
    add16(&p->xtra_hp, player_skill_scaled(p, SKILL_HEALTH, 100));

    // Body: a monster form gives its own speed and abilities.
    if (form_race(p)) {
        apply_form_bonuses(Ind);
    } else if (!p->body_monster && p->fruit_bat) {
        p->fly = 1;
        // reset_derived leaves pspeed alone, so the plain assignment here and in the last branch
        // keeps bonuses from piling up from pass to pass. Runes, objects and timed effects then
        // add to 120 or 110.
        p->pspeed = 120;
        p->feather_fall = 1;
    } else {
        p->pspeed = 110;
    }

    apply_race_abilities(p);
    if (p->pclass == CLASS_RANGER && p->lev > 19)
        p->pass_trees = 1;
    if (p->pclass == CLASS_DRUID && p->lev > 9)
        p->pass_trees = 1;
    if (p->pclass == CLASS_SHAMAN && p->lev > 19)
        p->see_inv = 1;

    if (player_skill_level(p, SKILL_CLIMB) > 0)
        p->climb = 1;
    if (player_skill_level(p, SKILL_FLY) > 0)
        p->fly = 1;
    if (player_skill_level(p, SKILL_FREEACT) > 0)
        p->free_act = 1;
    if (player_skill_level(p, SKILL_RESCONF) > 0)
        p->resist_conf = 1;
    // The range grows by one every ten skill levels from 1, so skill 25 gives 25 / 10 + 1 = 3.
    // Worn objects add to both values afterwards.
    if (int am = player_skill_level(p, SKILL_ANTIMAGIC)) {
        p->antimagic = (uint8_t)(p->antimagic + player_skill_scaled(p, SKILL_ANTIMAGIC, 30));
        p->antimagic_dis = (uint8_t)(p->antimagic_dis + am / 10 + 1);
    }

    // The runemaster's self-buffs.
    add16(&p->pspeed, p->rune_speed);
    add16(&p->skill_stl, p->rune_stealth);
    add16(&p->see_infra, p->rune_infra);

    if (p->ghost) {
        p->see_inv = 1, p->free_act = 1, p->resist_dark = 1;
        add16(&p->see_infra, 3);
        p->resist_blind = 1, p->immune_poison = 1, p->resist_cold = 1, p->resist_fear = 1;
        p->resist_conf = 1, p->no_cut = 1, p->reduce_insanity = 1, p->fly = 1;
        p->feather_fall = 1;
    }

    if (p->maximize)
        for (int i = 0; i < STAT_COUNT; i++) {
            // In a monster form the race's share shrinks to three quarters, rounded toward zero:
            // +4 becomes 3 and -3 becomes -2. The class share stays whole.
            int r = p->body_monster ? rp->r_adj[i] * 3 / 4 : rp->r_adj[i];
            add16(&p->stat_add[i], r + cp->c_adj[i]);
        }
    if (p->mode & MODE_HARD)
        for (int i = 0; i < STAT_COUNT; i++)
            add16(&p->stat_add[i], -1);
    if (p->admin_dm) {
        p->telepathy |= ESP_ALL;
        add16(&p->pspeed, 50);
    }

    // Pack.
    p->inven_cnt = 0;
    // Cleared before both the pack loop and the worn objects, since each adds its weight here and
    // the load step needs the sum.
    p->total_weight = 0;
    // Stops at the first empty slot, so the pack must be kept without gaps. Anything behind a gap
    // would be left out of both the count and the weight.
    for (int i = 0; i < INVEN_PACK && p->inventory[i].k_idx; i++) {
        p->inven_cnt++;
        p->total_weight += p->inventory[i].number * p->inventory[i].weight;
    }

    add16(&p->to_h, p->focus_val);
    add16(&p->dis_to_h, p->focus_val);
    add16(&p->to_h_ranged, p->focus_val);

    for (int slot = INVEN_WIELD; slot < INVEN_TOTAL; slot++)
        if (p->inventory[slot].k_idx)
            apply_worn_object(Ind, p, slot, &totals);

    // Hard mode takes a third of the mana bonus once the objects are summed, so 30 becomes 20.
    if (p->mode & MODE_HARD)
        p->mana_bonus = (int16_t)(p->mana_bonus * 2 / 3);
    // The limits come after the last object, so the sum is cut and not the single shares. Luck is
    // held between -10 and 40.
    if (p->antimagic > 75)
        p->antimagic = 75;
    if (p->luck_cur < -10)
        p->luck_cur = -10;
    if (p->luck_cur > 40)
        p->luck_cur = 40;

    // The stat part of adrenaline has to come before the loop that turns stat_add into stats; its
    // combat part follows further down. The bonus is a seventh of the level, at most 5, with half
    // of it rounded up for DEX: level 35 gives 5, 5 and 3.
    if (p->adrenaline) {
        int a = p->lev / 7 > 5 ? 5 : p->lev / 7;
        add16(&p->stat_add[A_CON], a);
        add16(&p->stat_add[A_STR], a);
        add16(&p->stat_add[A_DEX], (a + 1) / 2);
    }

    // Turns the finished adjustments into the stats in use. A change to stat_add after this loop
    // would have no effect until the next pass.
    for (int i = 0; i < STAT_COUNT; i++) {
        int16_t top = step_stat_value(p->stat_max[i], p->stat_add[i]);
        int16_t use = step_stat_value(p->stat_cur[i], p->stat_add[i]);
        if (top != p->stat_top[i]) {
            p->stat_top[i] = top;
            p->redraw |= PR_STATS;
            p->window |= PW_PLAYER;
        }
        if (use != p->stat_use[i]) {
            p->stat_use[i] = use;
            p->redraw |= PR_STATS;
            p->window |= PW_PLAYER;
        }
        // Hit points and mana are recalculated only when the table index moves. CON going from 18
        // to 25 keeps index 15 and costs nothing, while 28 moves to 16 and sets PU_RECALC_HP.
        int16_t ind = (int16_t)stat_index(use);
        if (ind != p->stat_ind[i]) {
            p->stat_ind[i] = ind;
            p->window |= PW_PLAYER;
            if (i == A_CON)
                p->update |= PU_RECALC_HP;
            else if (i == A_INT || i == A_WIS)
                p->update |= PU_RECALC_MANA;
        }
    }

    if (p->stun) {
        // Heavy stun, above 50, costs 20 from both hit and damage; lighter stun costs 5.
        int s = p->stun > 50 ? 20 : 5;
        add16(&p->to_h, -s), add16(&p->dis_to_h, -s);
        add16(&p->to_d, -s), add16(&p->dis_to_d, -s);
    }

    if (p->adrenaline) {
        add16(&p->to_h, 12), add16(&p->dis_to_h, 12);
        // adrenaline is read as bits here: 1 gives the damage and 2 the extra blow, while the hit
        // bonus comes with any non-zero value.
        if (p->adrenaline & 1)
            add16(&p->to_d, 8), add16(&p->dis_to_d, 8);
        if (p->adrenaline & 2)
            add16(&p->extra_blows, 1);
        add16(&p->to_a, -20), add16(&p->dis_to_a, -10);
    }

    // Timed effects.
    if (p->invuln)
        add16(&p->to_a, 100), add16(&p->dis_to_a, 100);
    if (p->tim_ffall)
        p->feather_fall = 1;
    if (p->tim_fly)
        p->fly = 1;
    if (p->tim_esp)
        p->telepathy |= ESP_ALL;
    if (p->blessed) {
        add16(&p->to_a, p->blessed_power), add16(&p->dis_to_a, p->blessed_power);
        // The blessing's power counts in full for armour and by half for hitting: 15 gives +15 and
        // +7.
        add16(&p->to_h, p->blessed_power / 2), add16(&p->dis_to_h, p->blessed_power / 2);
    }
    // Copied after the worn objects, because one of them may just have set the power.
    p->invis = p->tim_invis_power;
    if (p->shield)
        add16(&p->to_a, p->shield_power), add16(&p->dis_to_a, p->shield_power);
    if (p->hero)
        add16(&p->to_h, 12), add16(&p->dis_to_h, 12);
    if (p->res_fear_temp)
        p->resist_fear = 1;
    if (p->shero) {
        add16(&p->to_h, 5), add16(&p->dis_to_h, 5);
        add16(&p->to_d, 10), add16(&p->dis_to_d, 10);
        add16(&p->to_a, -10), add16(&p->dis_to_a, -10);
    }
    if (p->fury) {
        add16(&p->to_h, -10), add16(&p->dis_to_h, -10);
        add16(&p->to_d, 20), add16(&p->dis_to_d, 20);
        add16(&p->pspeed, 10);
        add16(&p->to_a, -30), add16(&p->dis_to_a, -30);
    }
    if (p->fast)
        add16(&p->pspeed, p->fast_amount);
    if (p->slow)
        add16(&p->pspeed, -10);
    if (p->tim_invis)
        p->see_inv = 1;
    if (p->tim_infra)
        add16(&p->see_infra, 5);
    if (p->st_anchor)
        p->anti_tele = 1;
    // Tested after the worn objects, so chaos resistance from equipment brings confusion
    // resistance with it.
    if (p->resist_chaos)
        p->resist_conf = 1;
    if (p->hero || p->shero)
        p->resist_fear = 1;
    // Compared once equipment and timed effects have had their say, so a sense lost from one
    // source and regained from another asks for no refresh.
    if (p->telepathy != old_telepathy || p->see_inv != old_see_inv)
        p->update |= PU_REFRESH_MONSTERS;
    if (p->st_anchor)
        p->no_tele = 1;

    // Load.
    int L = carry_limit_table[p->stat_ind[A_STR] < 0 ? 0 : (p->stat_ind[A_STR] > 37 ? 37 : p->stat_ind[A_STR])];
    // At strength 18 the index is 15 and L is 20, so 1000 is carried freely. A weight of 1500 is
    // 500 over, and 500 / 200 slows him by 2.
    if (p->total_weight > L * 50)
        add16(&p->pspeed, -((p->total_weight - L * 50) / (L * 10)));
    if (p->food > 14999)
        add16(&p->pspeed, -10);

    if (p->searching) {
        int s = player_skill_level(p, SKILL_STEALTH);
        int n = player_skill_level(p, SKILL_SNEAKINESS);
        // Searching costs 10 speed, and sneakiness wins back one point for every seven levels: 0
        // gives -10 and 50 gives -3.
        add16(&p->pspeed, n / 7 - 10);
        // The skill works as a factor in tenths, applied from 10 up so that it cannot shrink the
        // value: stealth 20 doubles skill_stl. Sneakiness does the same for searching below.
        if (s > 9)
            p->skill_stl = (int16_t)(s * p->skill_stl / 10);
        if (n > 9)
            p->skill_srh = (int16_t)(n * p->skill_srh / 10);
    }

    // Worked out once and handed to both the armour step and the weapon step, so they judge by the
    // same weight.
    int W = armour_weight(p);
    apply_armour_and_martial_arts(Ind, W);
    apply_form_armour(p);

    // Comes after the armour and form steps so that their share is cut as well. Only positive
    // values shrink, 31 to 20, and a penalty stays whole.
    if (p->mode & MODE_HARD) {
        if (p->dis_to_a > 0)
            p->dis_to_a = (int16_t)(p->dis_to_a * 2 / 3);
        if (p->to_a > 0)
            p->to_a = (int16_t)(p->to_a * 2 / 3);
    }
    // Compared after the hard mode cut, so the test sees the reduced value.
    if (p->dis_ac != old_dis_ac || p->dis_to_a != old_dis_to_a) {
        p->redraw |= PR_ARMOR;
        p->window |= PW_PLAYER;
    }

    // The shot and spell counts gathered from the worn objects are used here, so this has to
    // follow the equipment loop.
    apply_weapon_and_skills(Ind, W, totals.extra_shots, totals.extra_spells);
    apply_form_damage(p);
    apply_final_limits(Ind, old_dis_to_h, old_dis_to_d);

    p->redraw |= PR_SKILLS | PR_ENCUMBER;
}
