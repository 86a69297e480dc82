/*
 * Rebuilds what an ego object's random enchantments gave it, by replaying the same random draws
 * from the seed in name3 each time the record is wanted. build_ego_powers clears the record, then
 * takes each ego in turn: its flag groups are rolled, add_ego_power turns power bits into flags
 * and bonuses, random telepathy is settled, and the bonus ranges are added. After both egos,
 * limit_ego_pval pulls the shared pval down to what the flags allow. The draws form one sequence,
 * so adding, dropping or reordering a single draw changes the powers of objects that already
 * exist.
 */
#include "object/ego_powers.h"

#include "core/log.h"
#include "core/rand.h"
#include "object/artifact_abilities.h"
#include "object/ego.h"
#include "object/object_magic.h"
#include "object/tval.h"

#include <cstring>

// Gives 0 to n - 1, so r(6) can index a table of six directly.
static int r(int n)
{
    return rand_int(n);
}

// The two tables keep the same stat order: EP_R_STAT_SUST uses one index for both, so that the
// raised stat is also the sustained one.
static const uint32_t stat_flags[6] = {TR1_STR, TR1_INT, TR1_WIS, TR1_DEX, TR1_CON, TR1_CHR};
static const uint32_t sustain_flags[6] = {TR2_SUST_STR, TR2_SUST_INT, TR2_SUST_WIS,
                                          TR2_SUST_DEX, TR2_SUST_CON, TR2_SUST_CHR};

// More damage dice: the record's dice are additions to the kind's, and the
// finished pair must stay within the limit.
static void grow_dice(artifact_type *a, const object_kind_type *k)
{
    // The limit is on dice times sides, the largest roll: 60 for kinds that must be held in two
    // hands, 40 for the rest.
    int limit = (k->flags4 & TR4_MUST2H) ? 60 : 40;
    auto fits = [&](int dice, int sides) { return dice * sides <= limit; };
    // One time in three the kind's own dice count becomes the addition, replacing any dice added
    // earlier, and is then cut back. The test counts one die more than the result: a one-handed
    // 3d6 starts at 3, where 7 * 6 = 42 is over 40, and stops at 2, which makes the weapon 5d6.
    if (r(3) == 0) {
        a->dd = k->dd;
        while (!fits(a->dd + 1 + k->dd, a->ds + k->ds) && a->dd > 0)
            a->dd--;
        return;
    }
    // The chance of another side is 1 in ds + 1, so the first step from 0 is certain if it fits,
    // the next has one chance in two, then one in three. The draw comes before the size test and
    // is used up even when the size test ends the loop.
    auto grow_sides = [&] {
        for (int guard = 0; guard < 256 && r(a->ds + 1) == 0 &&
                            fits(a->dd + k->dd, a->ds + 2 + k->ds); guard++)
            a->ds++;
    };
    auto grow_count = [&] {
        for (int guard = 0; guard < 256 && r(a->dd + 1) == 0 &&
                            fits(a->dd + 1 + k->dd, a->ds + 1 + k->ds); guard++)
            a->dd++;
    };
    // Whichever grows first uses up room under the limit, so a coin toss decides whether sides or
    // dice get it.
    if (r(2) != 0) {
        grow_sides();
        grow_count();
    } else {
        grow_count();
        grow_sides();
    }
}

static void add16(int16_t &v, int add)
{
    v = (int16_t)(v + add);
}

// The bits are independent and are handled in this fixed order, since most of them draw from the
// generator. Flags are only switched on here; the numeric bonuses add to what earlier groups left.
void add_ego_power(artifact_type *a, uint32_t powers, bool *limit_blows, int level,
                   const object_type *o_ptr, const object_kind_type *k, int *bias)
{
    // The rolled bonuses depend on the object's level as well as on n.
    auto m = [level](int n) { return (int)roll_magic_bonus(n, level); };
    if (powers & EP_SUSTAIN)
        a->flags2 |= sustain_flags[r(6)];
    if (powers & EP_OLD_RESIST) {
        static const uint32_t old[11] = {
            TR2_RES_BLIND,  TR2_RES_CONF,  TR2_RES_SOUND, TR2_RES_SHARDS,
            TR2_RES_NETHER, TR2_RES_NEXUS, TR2_RES_CHAOS, TR2_RES_DISEN,
            TR2_RES_POIS,   TR2_RES_DARK,  TR2_RES_LITE,
        };
        a->flags2 |= old[r(11)];
    }
    if (powers & EP_ABILITY) {
        switch (r(10)) {
        case 0: a->flags3 |= TR3_FEATHER; break;
        case 1: a->flags3 |= TR3_LITE1; break;
        case 2: a->flags3 |= TR3_SEE_INVIS; break;
        case 3: a->esp |= roll_telepathy(29); break;
        case 4: a->flags3 |= TR3_SLOW_DIGEST; break;
        case 5: a->flags3 |= TR3_REGEN; break;
        case 6: a->flags2 |= TR2_FREE_ACT; break;
        case 7: a->flags2 |= TR2_HOLD_LIFE; break;
        case 8: a->flags3 |= TR3_NO_MAGIC; break;
        default: a->flags5 |= TR5_REGEN_MANA; break;
        }
    }
    // The theme numbers overlap: R_ELEM draws 5 to 18, R_LOW 5 to 16, R_HIGH 17 to 38 and R_ANY
    // the whole span 5 to 38. The same bias is handed on from draw to draw.
    if (powers & EP_R_ELEM)
        add_theme_ability(a, r(14) + 5, bias);
    if (powers & EP_R_LOW)
        add_theme_ability(a, r(12) + 5, bias);
    if (powers & EP_R_HIGH)
        add_theme_ability(a, r(22) + 17, bias);
    if (powers & EP_R_ANY)
        add_theme_ability(a, r(34) + 5, bias);
    // Resistances are added until a coin toss ends it, two on average. Three draws in four come
    // from 17 to 38, the others from 5 to 18. Clearing the bias before each one keeps an earlier
    // theme from steering it. The cap of 64 bounds the loop.
    if (powers & EP_R_DRAGON) {
        constexpr int MOST_DRAGON_RESISTS = 64;
        int i = 0;
        for (; i < MOST_DRAGON_RESISTS; i++) {
            *bias = 0;
            int n = r(4) != 0 ? r(22) + 17 : r(14) + 5;
            add_theme_ability(a, n, bias);
            if (r(2) != 0)
                break;
        }
        if (i == MOST_DRAGON_RESISTS)
            server_log("Ego resistances of kind %d stopped after %d draws.\n", o_ptr->k_idx, i);
    }
    if (powers & EP_DAM_DIE)
        a->dd++;
    if (powers & EP_DAM_SIZE)
        a->ds++;
    if (powers & EP_SLAY_WEAP) {
        grow_dice(a, k);
        if (r(5) == 0)
            a->flags1 |= TR1_BRAND_POIS;
        // A hafted weapon skips the draw as well as the flag, so its later draws come from an
        // earlier place in the sequence.
        if (o_ptr->tval != TV_HAFTED && r(4) == 0)
            a->flags5 |= TR5_VORPAL;
    }
    // Two groups with this bit cancel each other out.
    if (powers & EP_LIMIT_BLOWS)
        *limit_blows = !*limit_blows;
    if (powers & EP_PVAL_M1) add16(a->pval, 1);
    if (powers & EP_PVAL_M2) add16(a->pval, m(2));
    if (powers & EP_PVAL_M3) add16(a->pval, m(3));
    if (powers & EP_PVAL_M5) add16(a->pval, m(5));
    if (powers & EP_AC_M1) add16(a->to_a, 1);
    if (powers & EP_AC_M2) add16(a->to_a, m(2));
    if (powers & EP_AC_M3) add16(a->to_a, m(3));
    if (powers & EP_AC_M5) add16(a->to_a, m(5));
    if (powers & EP_TH_M1) add16(a->to_h, 1);
    if (powers & EP_TH_M2) add16(a->to_h, m(2));
    if (powers & EP_TH_M3) add16(a->to_h, m(3));
    if (powers & EP_TH_M5) add16(a->to_h, m(5));
    if (powers & EP_R_ESP)
        a->esp |= roll_telepathy(27);
    if (powers & EP_TD_M3) add16(a->to_d, m(3));
    if (powers & EP_TD_M5) add16(a->to_d, m(5));
    if (powers & EP_R_P_ABILITY) {
        static const uint32_t abilities[6] = {TR1_STEALTH, TR1_SEARCH, TR1_INFRA,
                                              TR1_TUNNEL,  TR1_SPEED,  TR1_BLOWS};
        a->flags1 |= abilities[r(6)];
    }
    if (powers & EP_R_STAT)
        a->flags1 |= stat_flags[r(6)];
    if (powers & EP_R_STAT_SUST) {
        int s = r(6);
        a->flags1 |= stat_flags[s];
        a->flags2 |= sustain_flags[s];
    }
    // Each immunity brings the matching protection of the object itself; acid adds protection from
    // water too.
    if (powers & EP_R_IMMUNITY) {
        switch (r(4)) {
        case 0: a->flags2 |= TR2_IM_FIRE; a->flags3 |= TR3_IGNORE_FIRE; break;
        case 1:
            a->flags2 |= TR2_IM_ACID;
            a->flags3 |= TR3_IGNORE_ACID;
            a->flags5 |= TR5_IGNORE_WATER;
            break;
        case 2: a->flags2 |= TR2_IM_ELEC; a->flags3 |= TR3_IGNORE_ELEC; break;
        default: a->flags2 |= TR2_IM_COLD; a->flags3 |= TR3_IGNORE_COLD; break;
        }
    }
}

// One of the telepathy flags that an ego's random telepathy power stands for.
static void settle_random_telepathy(artifact_type *a)
{
    if (a->esp & R_ESP_LOW) {
        static const uint32_t low[16] = {
            ESP_ORC, ESP_ORC, ESP_ORC, ESP_TROLL, ESP_TROLL, ESP_GIANT, ESP_GIANT, ESP_ANIMAL,
            ESP_ANIMAL, ESP_DRAGONRIDER, ESP_DRAGONRIDER, ESP_GOOD, ESP_GOOD, ESP_NONLIVING,
            ESP_NONLIVING, ESP_SPIDER,
        };
        a->esp |= low[r(16)];
        a->esp &= ~R_ESP_LOW;
    }
    if (a->esp & R_ESP_HIGH) {
        static const uint32_t high[10] = {ESP_DRAGON, ESP_DRAGON, ESP_DRAGON, ESP_DEMON,
                                          ESP_DEMON,  ESP_UNDEAD, ESP_UNDEAD, ESP_UNDEAD,
                                          ESP_EVIL,   ESP_UNIQUE};
        a->esp |= high[r(10)];
        a->esp &= ~R_ESP_HIGH;
    }
    if (a->esp & R_ESP_ANY) {
        static const uint32_t any[26] = {
            ESP_ORC,    ESP_ORC,    ESP_TROLL,  ESP_DRAGON, ESP_GIANT,       ESP_DEMON,
            ESP_UNDEAD, ESP_UNDEAD, ESP_UNDEAD, ESP_EVIL,   ESP_EVIL,        ESP_EVIL,
            ESP_EVIL,   ESP_ANIMAL, ESP_ANIMAL, ESP_DRAGONRIDER, ESP_DRAGONRIDER, ESP_GOOD,
            ESP_GOOD,   ESP_GOOD,   ESP_NONLIVING, ESP_NONLIVING, ESP_UNIQUE, ESP_UNIQUE,
            ESP_UNIQUE, ESP_SPIDER,
        };
        a->esp |= any[r(26)];
        a->esp &= ~R_ESP_ANY;
    }
}

// A range of 5 adds 1 to 5 and a range of -5 takes away 1 to 5. A range of 0 makes no draw.
static void add_bonus_range(int16_t &v, int n)
{
    if (n > 0)
        v = (int16_t)(v + r(n) + 1);
    else if (n < 0)
        v = (int16_t)(v - (r(-n) + 1));
}

static bool either_ego(const object_type *o_ptr, int e)
{
    return o_ptr->name2 == e || o_ptr->name2b == e;
}

// The steps run in order, each on the result of the last. With speed and critical hits a pval of
// 15 becomes 10; if the object also has strength, that is halved to 5.
static void limit_ego_pval(artifact_type *a)
{
    int16_t &pv = a->pval;
    auto at_most = [&](int most) {
        if (pv > most)
            pv = (int16_t)most;
    };
    bool speed = a->flags1 & TR1_SPEED, crit = a->flags5 & TR5_CRIT, mana = a->flags1 & TR1_MANA;
    // All three together must be tested first, because the pair test below would also match them
    // and take off only a third.
    if (speed && crit && mana) {
        pv = (int16_t)(pv / 2);
        if (pv == 0)
            pv = 1;
    } else if ((speed && crit) || (speed && mana) || (mana && crit)) {
        pv = (int16_t)(2 * pv / 3);
        if (pv == 0)
            pv = 1;
    }
    if (mana)
        at_most(12);
    if (a->flags1 & TR1_STEALTH)
        at_most(6);
    if (a->flags5 & TR5_LUCK)
        at_most(5);
    if (a->flags5 & TR5_DISARM)
        at_most(3);
    // Above 5 the value is halved before the cap, so 6 ends as 3 while 5 stays 5. A pval of 0
    // becomes 1, because a stat flag drawn without any bonus would otherwise do nothing.
    if (a->flags1 & (TR1_STR | TR1_INT | TR1_WIS | TR1_DEX | TR1_CON | TR1_CHR)) {
        if (pv > 5) {
            pv = (int16_t)(pv / 2);
            at_most(5);
        }
        if (pv == 0)
            pv = 1;
    }
    // Gloves have the tighter rule: 3 becomes 1 and 6 becomes 2. Elsewhere 4 becomes 2 and 7
    // becomes 3.
    if (a->flags1 & TR1_BLOWS) {
        if (a->tval == TV_GLOVES) {
            if (pv > 2) {
                pv = (int16_t)(pv / 3);
                at_most(2);
            }
        } else if (pv > 3) {
            pv = (int16_t)(pv / 2);
            at_most(3);
        }
        if (pv == 0)
            pv = 1;
    }
    if (a->flags1 & (TR1_BLOWS | TR1_LIFE))
        at_most(3);
}

void build_ego_powers(const object_type *o_ptr, artifact_type *out)
{
    std::memset(out, 0, sizeof *out);
    if (!o_ptr || !e_info || !k_info || o_ptr->k_idx <= 0 || o_ptr->k_idx >= max_k_idx)
        return;
    const object_kind_type *k = &k_info[o_ptr->k_idx];
    // limit_ego_pval sees only the record, and needs its tval to recognise gloves.
    out->tval = o_ptr->tval;
    out->sval = o_ptr->sval;
    // The bias and the blows toggle are kept across both egos, so the second one goes on from
    // where the first left them.
    int bias = 0;
    bool limit_blows = false;
    int level = o_ptr->level;
    rand_quick_guard quick(o_ptr->name3);

    // An ego that stands in both slots is applied once: the second slot then counts as 0 and is
    // skipped.
    int egos[2] = {o_ptr->name2, o_ptr->name2b != o_ptr->name2 ? o_ptr->name2b : 0};
    for (int e : egos) {
        if (e < 1 || e >= max_e_idx || e >= MAX_E_IDX || !e_info[e].name_offset)
            continue;
        const ego_item_type *ego = &e_info[e];
        for (int g = 0; g < EGO_GROUPS; g++) {
            // The draw is 0 to 99, so a chance of 100 always passes and 0 never does. The draw is
            // made even for a group with chance 0.
            if (r(100) >= ego->group_chance[g])
                continue;
            out->flags1 |= ego->group_flags1[g];
            out->flags2 |= ego->group_flags2[g];
            out->flags3 |= ego->group_flags3[g];
            out->flags4 |= ego->group_flags4[g];
            out->flags5 |= ego->group_flags5[g];
            out->esp |= ego->group_esp[g];
            add_ego_power(out, ego->group_powers[g], &limit_blows, level, o_ptr, k, &bias);
        }
        settle_random_telepathy(out);
        add_bonus_range(out->to_h, ego->max_to_h);
        add_bonus_range(out->to_d, ego->max_to_d);
        add_bonus_range(out->to_a, ego->max_to_a);
        // Takes 1 to pval - 2 away, so a pval of 5 ends between 2 and 4. This ego's own max_pval
        // is added only afterwards and is not reduced here.
        if (limit_blows && (out->flags1 & TR1_BLOWS) && out->pval > 2)
            out->pval = (int16_t)(out->pval - (r(out->pval - 2) + 1));
        // On a plain mage staff d raises the bottom of the range: with max_pval 10 an Archmage
        // staff gets r(3) + 8, that is 8 to 10. If both egos are present the 7 wins. The size of
        // max_pval has to exceed d for the range to hold a value.
        int d = 0;
        if (k->tval == TV_MSTAFF && k->sval == SV_MSTAFF_PLAIN) {
            if (either_ego(o_ptr, EGO_ADEPT))
                d = 4;
            if (either_ego(o_ptr, EGO_ARCHMAGE))
                d = 7;
        }
        int n = ego->max_pval;
        if (n > 0)
            out->pval = (int16_t)(out->pval + r(n - d) + d + 1);
        else if (n < 0)
            out->pval = (int16_t)(out->pval - (r(-n - d) + d + 1));
        clean_artifact_record(out, true);
    }

    if (out->pval > 15)
        out->pval = 15;
    // Flags are taken away only after both egos are done, so no later group can set them again. It
    // also has to come before limit_ego_pval, which would otherwise cut the pval for a mana flag
    // the object does not keep.
    if (k->tval == TV_MSTAFF)
        out->flags3 &= ~TR3_NO_MAGIC;
    if (k->tval == TV_SWORD && k->sval == SV_SWORD_SPELLBANE)
        out->flags1 &= ~(TR1_MANA | TR1_SPELL);
    for (int e : EGO_SPELLCASTER)
        if (either_ego(o_ptr, e))
            out->flags3 &= ~TR3_NO_MAGIC;
    limit_ego_pval(out);
}
