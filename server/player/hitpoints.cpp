/*
 * Works out the maximum hit points and mana of a character and rescales the current values when a
 * maximum changes. The two recompute functions follow one path: get the new maximum, carry the
 * current value over, store both and set the redraw flags. The calculations also write to the
 * record: maximum_hit_points caps two bonuses, and base_mana sets the glove and armour flags that
 * recompute_mana_of then compares with their old values to tell the player. Both paths first check
 * the mind link, which may end it.
 */
#include "player/hitpoints.h"

#include "core/maintenance.h"
#include "core/message.h"
#include "core/mind_link.h"
#include "core/protocol.h"
#include "data/config.h"
#include "object/tval.h"
#include "player/combat.h"
#include "player/pending.h"
#include "player/player.h"

const uint8_t con_hit_point_table[38] = {
    123, 125, 126, 127, 127, 128, 128, 128, 128, 128, 128, 129, 129, 129, 130, 131, 132, 132, 132,
    133, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 146, 148, 150, 151, 152, 153,
};
const uint8_t mana_stat_table[38] = {
    0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3,
    3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13, 14, 14, 15, 15, 15, 16,
};

// Clamps the index to 0..37, the bounds of both tables, so a stat out of range reads the nearest
// end.
static int sind(const player_type *p, int stat)
{
    int i = p->stat_ind[stat];
    return i < 0 ? 0 : (i > 37 ? 37 : i);
}

// A link that needs its partner present ends when he is gone; the partner
// found is returned (0 for none).
static int check_mind_link(int Ind, player_type *p)
{
    if (!p->esp_link_type || !p->esp_link || !(p->esp_link_flags & LINKF_NEEDS_PARTNER))
        return 0;
    int other = find_player_by_id(p->esp_link);
    if (!other) {
        break_mind_link(Ind, false);
        return 0;
    }
    return other;
}

// Divides before multiplying, so the result can fall just short: 50 of 100 becomes exactly 75 of
// 150, but 33 of 99 becomes 49 of 150 with fraction 65486. The inputs are taken by value, so the
// outputs may be the same fields.
void carry_over_proportion(int16_t cur, uint16_t frac, int old_max, int new_max, int16_t *out_cur,
                           uint16_t *out_frac)
{
    // Also keeps a zero divisor out of the division below.
    if (old_max <= 0) {
        // No old maximum to measure against: keep the value within the new one.
        *out_cur = (int16_t)(cur > new_max ? new_max : cur);
        *out_frac = 0;
        return;
    }
    // 16.16 fixed point; the product passes 32 bits from about 32,768 points.
    int64_t v = (((int64_t)cur << 16) + frac) / old_max * new_max;
    *out_frac = (uint16_t)(v & 0xFFFF);
    int64_t c = v >> 16;
    *out_cur = (int16_t)(c > new_max ? new_max : c);
}

int32_t maximum_hit_points(player_type *p)
{
    // Clamped so that L - 1 is a valid index into player_hp.
    int64_t L = p->lev < 1 ? 1 : (p->lev > PLAYER_HP_ROLLS ? PLAYER_HP_ROLLS : p->lev);
    // Entries are stored 128 too high so that penalties fit an unsigned byte: 123 gives -5, 153
    // gives 25.
    int64_t K = con_hit_point_table[sind(p, A_CON)] - 128;
    int64_t R = p->player_hp[L - 1];
    const player_class_type *c = &class_table[p->pclass < MAX_CLASS ? p->pclass : 0];
    int64_t d = c->c_mhp;

    int64_t E;
    if (cfg.bonus_calc_type == 0) {
        E = R + K * L / 2;
    } else {
        // q limits the constitution bonus by level: 2 at level 10, 25 at level 45. With K and q
        // both 25 the roll is doubled (45 * 2 / 45).
        int64_t q = (L + 5) * (L + 5) / 100;
        E = R * ((q < K ? q : K) + 20) * 2 / 45;
        // The class share grows with the cube of the level and is zero below level 14, where L * L
        // * L / 2500 rounds down to 0. From level 50 the factor stays at 50, except for a yeek,
        // whose factor drops by one per level.
        if (L <= 49)
            E += (L * L * L / 2500) * (120 - d * d) / 20;
        else if (p->prace == RACE_YEEK)
            E += (100 - L) * (120 - d * d) / 20;
        else
            E += (120 - d * d) * 50 / 20;
    }

    int64_t M = E;
    if (p->body_monster && r_info && p->body_monster > 0 && p->body_monster < MAX_R_IDX) {
        const monster_race_type *F = &r_info[p->body_monster];
        int64_t dice = (int64_t)F->hdice * F->hside;
        // A form without hit dice, or a record without a hit die, has
        // nothing to blend with.
        if (dice > 0 && p->hitdie > 0 && E > 0) {
            // Flattens large forms: 100 hit points of dice give 96, 1,000 give 714, and no form
            // gives more than 2,500.
            uint64_t g = 50000u / (uint64_t)(50000 / dice + 20);
            uint64_t h = (uint64_t)(E * 15 / p->hitdie);
            // A form at least as sturdy adds two fifths of the gap. With E 300 and hitdie 20, h is
            // 225; a g of 714 makes M 300 - 225 + 420 = 495.
            if (h <= g) {
                M = E - (int64_t)h + (int64_t)((3 * h + 2 * g) / 5);
            } else {
                // A weaker form costs up to a fifth of the gap, phased in over the 20 levels above
                // the form's own. With E 300, h 225 and g 96, M is 300 at k 0, 287 at k 10 and 274
                // at k 20.
                int64_t k = L - F->level;
                k = k < 0 ? 0 : (k > 20 ? 20 : k);
                uint64_t o = h - (h - g) * (uint64_t)k / 20;
                if (o < h)
                    M = E - (int64_t)h + (int64_t)((o + 4 * h) / 5);
                else
                    M = E - (int64_t)h + (int64_t)((3 * h + 2 * o) / 5);
            }
        }
    }

    if (M < L + 1)
        M = L + 1;
    if (p->hero)
        M += 10;
    if (p->shero)
        M += 30;
    if (p->fury)
        M += 40;
    // Comes after the heroism and fury bonuses, so it shrinks them too.
    if (p->tim_meditation)
        M = M * 3 / 5;

    // The cap is written back to the record, not just applied to this result.
    if (!is_admin(p) && p->xtra_hp > 200)
        p->xtra_hp = 200;
    int64_t x = p->xtra_hp;
    // When the form or a timed effect has lifted M above E, a positive bonus counts only in the
    // ratio E to M: with E 300 and M 495, 100 extra points add 60.
    if (E < M && x > 0 && M > 0)
        M += E * x / M;
    else
        M += x;

    if (!is_admin(p) && p->life_bonus > 3)
        p->life_bonus = 3;
    int64_t l = p->life_bonus;
    // Each point of life_bonus is worth a tenth. Above E, a positive bonus is again reduced by E /
    // M, and a negative one takes tenths of E, not of the larger M.
    if (E < M && l > 0)
        M += E * l * E / (M * 10);
    else if (E >= M)
        M += M * l / 10;
    else
        M += E * l / 10;

    // mhp is a 16-bit field, and negative bonuses could otherwise bring the total below 1.
    if (M > 32767)
        M = 32767;
    if (M < 1)
        M = 1;
    return (int32_t)M;
}

void recompute_hit_points(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // Called only for its effect of ending a link whose partner is gone.
    check_mind_link(Ind, p);
    int M = maximum_hit_points(p);
    if (M == p->mhp)
        return;
    carry_over_proportion(p->chp, p->chp_frac, p->mhp, M, &p->chp, &p->chp_frac);
    p->mhp = (int16_t)M;
    p->redraw |= PR_HP;
    p->window |= PW_PLAYER;
}

// Free action, a mana bonus or a positive dexterity bonus exempts the gloves, as does the one sval
// tested last; an empty slot hinders nothing.
static bool gloves_hinder(const object_type *o)
{
    if (!o->k_idx)
        return false;
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    if (f2 & TR2_FREE_ACT)
        return false;
    if (f1 & TR1_MANA)
        return false;
    if ((f1 & TR1_DEX) && o->pval > 0)
        return false;
    return !(o->tval == TV_GLOVES && o->sval == 4);
}

static bool class_without_mana(int pclass)
{
    return pclass == CLASS_WARRIOR || pclass == CLASS_ARCHER;
}

// The mana before the mind link and the glove and armour flags' messages;
// sets cumber_glove and awkward_armor.
static int64_t base_mana(player_type *p)
{
    int64_t b = p->lev > 0 ? p->lev : 0;
    int64_t I = mana_stat_table[sind(p, A_INT)];
    int64_t W = mana_stat_table[sind(p, A_WIS)];
    int64_t D = mana_stat_table[sind(p, A_DEX)];
    int64_t m = player_skill_scaled(p, SKILL_MAGIC, 200);

    int64_t mana;
    // Most cases weigh two stats 85 to 15, and the divisor sets how generous the class is. In case
    // 2, level 30 with I 10 and W 4 gives m + 85 + 6.
    switch (p->pclass) {
    case 1:
    case 6:
        mana = 0;
        break;
    case 2:
        mana = m + 85 * b * I / 300 + b * W / 20;
        break;
    case 3:
    case 9:
        mana = m + 15 * b * I / 400 + 85 * b * W / 400;
        break;
    case 4:
    case 5:
        mana = m + 85 * b * I / 550 + 15 * b * W / 550;
        break;
    case 7:
        mana = m + 15 * b * I / 500 + 85 * b * W / 500;
        break;
    case 8:
        mana = m + 85 * b * I / 500 + 15 * b * W / 500;
        break;
    case 10: {
        // Comparing indexes is enough, because mana_stat_table never falls as the index rises.
        int best = sind(p, A_INT) > sind(p, A_WIS) ? sind(p, A_INT) : sind(p, A_WIS);
        mana = m + b * mana_stat_table[best] / 4;
        break;
    }
    case 11:
        mana = player_skill_scaled(p, SKILL_MAGIC, 100) + b * (I + 1) / 2 + b * (D + 1) / 2;
        break;
    default:
        mana = m + b * I / 11 + b * W / 11;
        break;
    }
    if (!class_without_mana(p->pclass) && mana != 0)
        mana += 1;

    if (player_skill_level(p, SKILL_SORCERY) || player_skill_level(p, SKILL_MAGERY)) {
        // Cleared first, so that taking off hindering gloves shows up as a change in
        // recompute_mana_of.
        p->cumber_glove = 0;
        if (gloves_hinder(&p->inventory[INVEN_HANDS])) {
            p->cumber_glove = 1;
            mana = mana * 3 / 4;
        }
    }
    // The floor comes before the armour penalty, which can still push the result below zero;
    // maximum_mana_of turns that into 0.
    if (mana < 1)
        mana = 1;
    if (p->mana_bonus) {
        // mana_bonus is a percentage, halved for these three classes: 20 on 100 mana adds 10
        // instead of 20.
        bool priestly =
            p->pclass == CLASS_PRIEST || p->pclass == CLASS_MIMIC || p->pclass == CLASS_PALADIN;
        mana += mana * p->mana_bonus / (priestly ? 200 : 100);
    }
    if (p->tim_meditation)
        mana += mana * player_skill_level(p, SKILL_SORCERY) / 100;

    int64_t u = armour_weight(p) - player_skill_scaled(p, SKILL_COMBAT, 500) - 200;
    // Less than 10 over the allowance is free; an excess of 30 costs 20 mana.
    if (u / 10 > 0) {
        p->awkward_armor = 1;
        mana -= u * 2 / 3;
    } else {
        p->awkward_armor = 0;
    }
    return mana;
}

// The maximum mana of p, the record in slot Ind.
static int32_t maximum_mana_of(int Ind, player_type *p)
{
    int partner = check_mind_link(Ind, p);
    int64_t mana = base_mana(p);
    // Adds half of the partner's stored maximum, which is not recomputed here.
    if (partner)
        mana += Players_real[partner]->msp / 2;
    if (class_without_mana(p->pclass) || mana < 0)
        return 0;
    return (int32_t)(mana > 32767 ? 32767 : mana);
}

// More than a query: it can end a mind link and sets the glove and armour flags.
int32_t maximum_mana(int Ind)
{
    player_type *p = player_at_index(Ind);
    return p ? maximum_mana_of(Ind, p) : 0;
}

static void tell_flag(int Ind, int8_t now, uint8_t *old, bool speak, const char *on,
                      const char *off)
{
    // Speaks only on a change. The old value is updated even when speak is false, so no stale
    // message follows later.
    if ((uint8_t)now == *old)
        return;
    if (speak)
        msg_print(Ind, now ? on : off);
    *old = (uint8_t)now;
}

void recompute_mana_of(int Ind, player_type *p)
{
    if (!p)
        return;
    int msp = maximum_mana_of(Ind, p);
    if (msp != p->msp) {
        if (msp == 0) {
            p->csp = 0;
            p->csp_frac = 0;
        } else if (p->msp != 0) {
            carry_over_proportion(p->csp, p->csp_frac, p->msp, msp, &p->csp, &p->csp_frac);
        } else {
            // With no old maximum there is no proportion; csp keeps its value and is not filled
            // up.
            p->csp_frac = 0;
        }
        p->msp = (int16_t)msp;
        p->redraw |= PR_MANA;
        p->window |= PW_PLAYER;
    }

    // Outside the test above, because a flag can change while the maximum stays the same.
    tell_flag(Ind, p->cumber_glove, &p->old_cumber_glove, true,
              "\xffoYour covered hands feel unsuitable for spellcasting.",
              "\xffgYour hands feel more suitable for spellcasting.");
    tell_flag(Ind, p->cumber_armor, &p->old_cumber_armor, true,
              "\xffoThe weight of your armour encumbers your movement.",
              "\xffgYou feel able to move more freely.");
    tell_flag(Ind, p->awkward_armor, &p->old_awkward_armor, !class_without_mana(p->pclass),
              "\xffoThe weight of your armour strains your spellcasting.",
              "\xffgYou feel able to cast more freely.");
}

void recompute_mana(int Ind)
{
    recompute_mana_of(Ind, player_at_index(Ind));
}
