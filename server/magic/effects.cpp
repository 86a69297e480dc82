/*
 * Applies harm, healing, stat changes and spell effects to a player's record, and to the level
 * around him. The entry points take a player index, look the record up and do nothing when there
 * is none. Changes are written straight into the record, while bits in redraw, window, update and
 * notice ask for the work that must follow. The three kinds of loss share record_death_cause and
 * only mark the player dead. Stat changes come in layers: the versions with messages and sustains
 * call inc_stat, dec_stat and res_stat, which keep the limits and the running drain in order.
 */
#include "magic/effects.h"

#include "cmd/move.h"
#include "core/intern.h"
#include "core/maintenance.h"
#include "core/message.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "data/config.h"
#include "magic/project_stage.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/object_name.h"
#include "object/tval.h"
#include "player/experience.h"
#include "player/hostility.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/target.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <cstring>

// The health band a player's grid shows: 0 to 6 by tenths of his hit
// points, 10 above that. A character without hit points is in band 0.
static int health_band(const player_type *p)
{
    // Keeps the division below from dividing by zero.
    if (p->mhp <= 0)
        return 0;
    // The factor 95 over 10 sets the steps: with 100 hit points, 50 left give 4750 / 1000 = 4, 73
    // left give 6, and 74 left give 7, which is shown as 10. The product is taken in 32 bits, wide
    // enough for any 16-bit value.
    int band = (int)((int32_t)p->chp * 95 / ((int32_t)p->mhp * 10));
    return band > 6 ? 10 : band;
}

// Holds a result at the ends of the 16-bit range instead of letting it wrap. A hit of 40000 on 100
// hit points gives -39900; a plain cast would turn that into 25636 and the victim would live,
// while here it becomes -32768.
static int16_t clamp_s16(int64_t v)
{
    return (int16_t)(v < INT16_MIN ? INT16_MIN : (v > INT16_MAX ? INT16_MAX : v));
}

// The cause of a death goes into the record's texts; the text is cut to fit
// and never read as a format. A winner's entry in the death list ends in one
// byte 0x01 after the text.
static void record_death_cause(player_type *p, const char *died_from, const char *list_text)
{
    // This text is replaced for a ghost too; his list text and depth below stay as they were.
    std::snprintf(p->died_from, sizeof p->died_from, "%s", died_from ? died_from : "");
    if (p->ghost)
        return;
    const char *t = list_text ? list_text : "";
    // The precision of size minus 2 keeps room for the marker byte and the closing zero, so a long
    // text is shortened and the marker still fits.
    if (p->total_winner)
        std::snprintf(p->died_from_list, sizeof p->died_from_list, "%.*s\x01",
                      (int)sizeof p->died_from_list - 2, t);
    else
        std::snprintf(p->died_from_list, sizeof p->died_from_list, "%s", t);
    p->died_from_depth = (int16_t)worldpos_depth(&p->wpos);
}

// The blood-bond duel ends when the bonded partner deals the blow that
// would kill: both stand at full health, the loser is sent away. True when
// it ended so.
static bool end_blood_bond(int Ind, int Ind_attacker)
{
    player_type *p = player_at_index(Ind);
    if (!p->blood_bond)
        return false;
    // blood_bond holds the partner's id, not his index, so it has to be looked up; 0 or less means
    // he was not found, and the blow then counts as any other.
    int w = find_player_by_id(p->blood_bond);
    if (w <= 0 || w != Ind_attacker)
        return false;
    player_type *q = player_at_index(w);
    if (!q)
        return false;
    // Hit points are below 0 when this runs. They are refilled here and the caller returns on
    // true, so no death is recorded.
    p->chp = p->mhp;
    q->chp = q->mhp;
    p->redraw |= PR_HP;
    q->redraw |= PR_HP;
    msg_broadcast_format(0, "%s won the blood bond against %s.", q->name, p->name);
    // The bond, the hostility and the targets are undone on both sides; leaving one side would
    // keep one of the two at war with the other.
    p->blood_bond = 0;
    q->blood_bond = 0;
    drop_hostility(Ind, q->name);
    drop_hostility(w, p->name);
    choose_target(Ind, 0);
    choose_target(w, 0);
    teleport_player(Ind, 400);
    return true;
}

void take_hit(int Ind, int damage, const char *hit_from, int Ind_attacker)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // Tested before everything else, so this amulet stops the hit even while bypass_invuln is set.
    const object_type *neck = &p->inventory[INVEN_NECK];
    if (neck->k_idx && neck->tval == TV_AMULET && neck->sval == SV_AMULET_HERMIT)
        return;
    if (p->martyr && !bypass_invuln)
        return;
    // Taken before the hit points change, to tell later whether the grid must be drawn again.
    int band_before = health_band(p);
    if (p->death || p->store_num >= 0)
        return;
    // A steady drain under this exact text does not interrupt what the player is doing; every
    // other cause does, also when the shield below then turns the blow aside.
    if (!hit_from || std::strcmp(hit_from, "life draining") != 0)
        interrupt_player(Ind, true);

    // In 40 of 100 cases nothing gets through, otherwise half does. This comes before the mana
    // shield, so the shield pays for the halved damage only.
    if (p->invuln && !bypass_invuln) {
        if (rand_int(100) < 40) {
            msg_print(Ind, "The attack is fully deflected by the magic shield.");
            return;
        }
        damage /= 2;
    }
    // A point of damage costs two points of mana, or one for CLASS_ISTAR. With 60 mana, a hit of
    // 50 costs 100 for others: 40 are missing, so 20 damage gets through, the mana falls to 0 and
    // the shield ends. With 30 mana, CLASS_ISTAR pays 30 of 50, and (20 / 2) * 2 = 20 gets
    // through.
    if (p->tim_manashield && !bypass_invuln && p->csp > 0) {
        bool istar = p->pclass == CLASS_ISTAR;
        int64_t cost = istar ? (int64_t)damage : 2 * (int64_t)damage;
        if (p->csp >= cost) {
            p->csp = clamp_s16(p->csp - cost);
            damage = 0;
        } else {
            int64_t left = (cost - p->csp) / 2;
            damage = (int)(istar ? left * 2 : left);
            p->csp = 0;
            set_tim_manashield(Ind, 0);
        }
        p->redraw |= PR_MANA;
    }

    // Reached with damage 0 as well when the mana shield paid for all of it; the hit points then
    // stay and deathblow becomes 0.
    p->chp = clamp_s16((int64_t)p->chp - damage);
    p->deathblow = damage;
    // A player is passed as the negative of his index, which keeps him apart from the monsters.
    refresh_monster_health(-Ind);
    p->redraw |= PR_HP;
    if (health_band(p) != band_before)
        redraw_grid_for_level(&p->wpos, p->py, p->px);
    p->window |= PW_PLAYER;
    // Exactly 0 hit points is still alive.
    if (p->chp >= 0)
        return;

    play_sound(Ind, SOUND_DEATH);
    // Has to come before the death is recorded: a duel that ends here must leave no cause of death
    // and no death flag behind.
    if (end_blood_bond(Ind, Ind_attacker))
        return;
    record_death_cause(p, hit_from, hit_from);
    p->death = 1;
    p->deathblow = damage;
}

void take_sanity_hit(int Ind, int damage, const char *hit_from)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->death)
        return;
    interrupt_player(Ind, true);
    // Level 1 lets three quarters through and level 2 half, so a loss of 100 becomes 75 or 50.
    // Other values change nothing.
    if (p->reduce_insanity == 1)
        damage = (int)((int64_t)damage * 3 / 4);
    else if (p->reduce_insanity == 2)
        damage /= 2;
    p->csane = clamp_s16((int64_t)p->csane - damage);
    p->redraw |= PR_SANITY;
    p->window |= PW_PLAYER;
    if (p->csane < 0) {
        play_sound(Ind, SOUND_DEATH);
        msg_print(Ind, "\xffvYou turn into an unthinking vegetable.");
        // The records name insanity as the cause, while the attack that brought it is kept apart
        // in really_died_from.
        record_death_cause(p, "Insanity", "Insanity");
        std::snprintf(p->really_died_from, sizeof p->really_died_from, "%s",
                      hit_from ? hit_from : "");
        p->death = 1;
        p->deathblow = 0;
        return;
    }
    // The worst state is tested first so that one message at most is given. With msane 80 the
    // limits are below 10, below 20 and below 40.
    if (p->csane < p->msane / 8)
        msg_print(Ind, "\xffrYou can hardly suppress screaming out insane laughters!");
    else if (p->csane < p->msane / 4)
        msg_print(Ind, "\xffyYou feel severly disturbed and paranoid..");
    else if (p->csane < p->msane / 2)
        msg_print(Ind, "\xffyYou feel insanity creep into your mind..");
}

static int32_t clamp_s32(int64_t v)
{
    return (int32_t)(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

void take_xp_hit(int Ind, int32_t amount, const char *hit_from, bool permanent, bool may_kill)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->death)
        return;
    p->exp = clamp_s32((int64_t)p->exp - amount);
    if (permanent)
        p->max_exp = clamp_s32((int64_t)p->max_exp - amount);
    // The level must follow the new experience, and the death test below looks at the value as it
    // stands after this call.
    adjust_player_level(Ind);
    if (may_kill && p->exp == 0) {
        play_sound(Ind, SOUND_DEATH);
        record_death_cause(p, hit_from, hit_from);
        p->death = 1;
        p->deathblow = 0;
    }
}

// Read by take_hit and by the healing code. Neither clears it, so it stays in force until whoever
// set it puts it back to 0.
uint8_t bypass_invuln;

// The words of the stat messages, by stat.
static const char *const loss_words[STAT_COUNT] = {"weak", "stupid", "naive",
                                                   "clumsy", "sickly", "ugly"};
static const char *const gain_words[STAT_COUNT] = {"strong", "smart", "wise",
                                                   "dextrous", "healthy", "cute"};
// Used for losses told as "not as ... as you used to be", which need the word for the good state.
static const char *const fraction_words[STAT_COUNT] = {"strong", "bright", "wise",
                                                       "agile", "hale", "beautiful"};

// What a change of a stat makes the pipeline work out again.
constexpr uint32_t STAT_CHANGE_UPDATE =
    PU_RECALC_BONUS | PU_RECALC_SANITY | PU_RECALC_HP | PU_RECALC_MANA;
// A drain's timer and amount stay inside their saved 16-bit fields.
constexpr int32_t DRAIN_LIMIT = 32767;

// The player and his stat, or null when either is out of range (scripts may
// ask for any number).
static player_type *stat_owner(int Ind, int stat)
{
    // Must come before any use of stat as an index; the stat functions rely on the null result
    // instead of testing the range themselves.
    if (stat < 0 || stat >= STAT_COUNT)
        return nullptr;
    return player_at_index(Ind);
}

static bool sustained(const player_type *p, int stat)
{
    // The order of the members has to match the stat numbers, as the stat picks the entry
    // directly.
    const int8_t player_type::*const sustains[STAT_COUNT] = {
        &player_type::sustain_str, &player_type::sustain_int, &player_type::sustain_wis,
        &player_type::sustain_dex, &player_type::sustain_con, &player_type::sustain_chr};
    return p->*sustains[stat];
}

bool inc_stat(int Ind, int stat)
{
    player_type *p = stat_owner(Ind, stat);
    if (!p)
        return false;
    int v = p->stat_cur[stat], nv;
    if (v >= 118)
        return false;
    // Up to 17 the stat gains 1, or 2 in 25 of 100 cases, so 17 may become 19.
    if (v <= 17) {
        nv = v + 1 + (rand_int(100) > 74 ? 1 : 0);
    } else if (v <= 115) {
        // The gain shrinks near the top. From 18, g is 26 held to 17, and the stat lands between
        // 27 and 43; from 100, g is 6 and it lands between 104 and 109.
        int g = ((118 - v) / 2 + 3) / 2;
        g = g < 1 ? 1 : (g > 17 ? 17 : g);
        nv = v + 1 + g / 2 + rand_int(g);
        // A large step stops at 117, so 118 is reached only by the single steps taken from 116 on.
        if (nv > 117)
            nv = 117;
    } else {
        nv = v + 1;
    }
    p->stat_cur[stat] = (int16_t)nv;
    // The maximum moves only when the current value passes it; a drained stat can rise without
    // touching it.
    if (p->stat_max[stat] < nv)
        p->stat_max[stat] = (int16_t)nv;
    p->update |= PU_RECALC_BONUS;
    return true;
}

// One value lowered by amount a: the rule both the current value and, for a
// permanent loss, the maximum follow. A value of 3 or less stays.
static int lowered_stat(int v, int a)
{
    if (v <= 3)
        return v;
    // Half the amount is the least loss above 18. The floor is where such a stat stops when the
    // loss would take it below 18: 18 itself, or 17 for an amount over 20.
    int half = a / 2, floor = a > 20 ? 17 : 18, nv;
    if (v > 18) {
        // The rolled share grows with the stat. At 100 with amount 10, k is 42 and the roll gives
        // 2 to 4, which is raised to 5, so the result is 95. At 20 the same loss would give 15,
        // and the floor makes it 18.
        int k = (v - 18) / 2 + 1;
        int loss = (int)((int64_t)a * (k / 2 + 2 + rand_int(k / 2 + 1)) / 100);
        if (loss < half)
            loss = half;
        nv = v - loss > 17 ? v - loss : floor;
    } else {
        // Each comparison adds one point: an amount of 10 takes 1, 25 takes 2, 60 takes 3 and 95
        // takes 4.
        nv = v - (1 + (a > 20) + (a > 50) + (a > 90));
    }
    return nv < 3 ? 3 : nv;
}

bool dec_stat(int Ind, int stat, int amount, int mode)
{
    player_type *p = stat_owner(Ind, stat);
    if (!p)
        return false;
    int cur = p->stat_cur[stat], max = p->stat_max[stat];
    int ncur = lowered_stat(cur, amount), nmax = max;
    if (mode == STAT_LOSS_PERMANENT && max > 3) {
        // The maximum gets a roll of its own, which may differ from that of the current value.
        // When both were equal they must stay equal, and the maximum may never end below the
        // current value; both cases take ncur.
        nmax = lowered_stat(max, amount);
        if (cur == max || nmax < ncur)
            nmax = ncur;
    }
    // Leaves before any timer starts, so a stat already at its lowest gathers no drain that would
    // later be paid back.
    if (ncur == cur && nmax == max)
        return false;
    p->stat_cur[stat] = (int16_t)ncur;
    p->stat_max[stat] = (int16_t)nmax;
    if (mode == STAT_LOSS_TEMPORARY) {
        int depth = worldpos_depth(&p->wpos);
        // Deeper levels make the drain last longer: at depth 10 it is 50 to 549.
        int32_t t = 50 + rand_int(50 * (depth > 0 ? depth : 0));
        int32_t time = t, lost = cur - ncur;
        // A second drain joins the running one, as there is one timer for each stat. With 2 points
        // and 100 left on the timer, a new loss of 1 for 80 makes 3 points and 180.
        if (p->stat_drain[stat] > 0) {
            time += p->stat_drain_time[stat] > 0 ? p->stat_drain_time[stat] : 0;
            lost += p->stat_drain[stat];
        }
        p->stat_drain_time[stat] = time > DRAIN_LIMIT ? DRAIN_LIMIT : time;
        p->stat_drain[stat] = (int16_t)(lost > DRAIN_LIMIT ? DRAIN_LIMIT : lost);
    }
    p->update |= STAT_CHANGE_UPDATE;
    return true;
}

bool res_stat(int Ind, int stat)
{
    player_type *p = stat_owner(Ind, stat);
    if (!p)
        return false;
    // Cleared even when the stat is already at its maximum; a drain left running could later pay
    // back points already restored.
    p->stat_drain_time[stat] = 0;
    p->stat_drain[stat] = 0;
    if (p->stat_cur[stat] == p->stat_max[stat])
        return false;
    p->stat_cur[stat] = p->stat_max[stat];
    p->update |= STAT_CHANGE_UPDATE;
    return true;
}

bool do_dec_stat(int Ind, int stat, int mode)
{
    player_type *p = stat_owner(Ind, stat);
    if (!p)
        return false;
    // A sustain that held still counts as an effect, so the result is true although the stat did
    // not move.
    if (sustained(p, stat)) {
        msg_print_formatted(Ind, "You feel %s for a moment, but the feeling passes.",
                            loss_words[stat]);
        return true;
    }
    // With the fixed amount of 10, a stat of 18 or less loses 1 point, and a higher one loses 5
    // but stops at 18.
    if (!dec_stat(Ind, stat, 10, mode))
        return false;
    msg_print_formatted(Ind, "You feel very %s.", loss_words[stat]);
    return true;
}

bool do_res_stat(int Ind, int stat)
{
    if (!stat_owner(Ind, stat) || !res_stat(Ind, stat))
        return false;
    msg_print_formatted(Ind, "You feel less %s.", loss_words[stat]);
    return true;
}

bool do_inc_stat(int Ind, int stat)
{
    if (!stat_owner(Ind, stat))
        return false;
    // The restore comes first so that the raise starts from the maximum and lifts it too: with 12
    // now and a maximum of 15, the stat goes to 15 and then to 16 or 17.
    bool restored = res_stat(Ind, stat);
    if (inc_stat(Ind, stat)) {
        msg_print_formatted(Ind, "Wow!  You feel very %s!", gain_words[stat]);
        return true;
    }
    // Reached when the stat already stands at 118 and cannot rise; the restore alone is then what
    // the player is told of.
    if (restored) {
        msg_print_formatted(Ind, "You feel less %s.", loss_words[stat]);
        return true;
    }
    return false;
}

bool reduce_stat_by_mode(int Ind, int stat, int mode, int sustain_chance, int fraction,
                         int message)
{
    player_type *p = stat_owner(Ind, stat);
    if (!p || p->stat_cur[stat] <= 3)
        return false;
    // The chance is rolled only for a sustained stat; 100 makes the sustain hold every time and 0
    // never.
    if (sustained(p, stat) && rand_int(100) < sustain_chance) {
        msg_print_formatted(Ind, "You don't feel as %s as you used to be, but the feeling passes",
                            fraction_words[stat]);
        return true;
    }
    if (message)
        msg_print_formatted(Ind, "You're not as %s as you used to be.", fraction_words[stat]);
    int v = p->stat_cur[stat];
    switch (fraction) {
    case 0:
        // dec_stat sets the maximum and any drain timer by the mode itself, so this case leaves
        // without the code below the switch.
        if (dec_stat(Ind, stat, 10, mode))
            return true;
        break;
    // Whole-number division rounds down: 17 * 3 / 4 gives 12. From 4, the lowest value that gets
    // here, each of the three fractions gives 3.
    case 1: v = v * 3 / 4; break;
    case 2: v = v * 6 / 7; break;
    case 3: v = v * 7 / 8; break;
    default: break;
    }
    p->stat_cur[stat] = (int16_t)(v <= 2 ? 3 : v);
    // The maximum drops to the new value however high it was: with 12 now and a maximum of 16,
    // losing a quarter leaves both at 9.
    if (mode == STAT_LOSS_PERMANENT)
        p->stat_max[stat] = p->stat_cur[stat];
    p->update |= STAT_CHANGE_UPDATE;
    return true;
}

bool undo_timed_stat_drain(int Ind, int stat)
{
    player_type *p = stat_owner(Ind, stat);
    if (!p)
        return false;
    // Read before the counters are cleared, since it is needed for the sum below.
    int32_t lost = p->stat_drain[stat];
    // The drain is over either way: its counters never give it back twice.
    p->stat_drain_time[stat] = 0;
    p->stat_drain[stat] = 0;
    if (p->stat_cur[stat] == p->stat_max[stat])
        return false;
    // Only the drained points come back and never past the maximum: 12 with a drain of 3 and a
    // maximum of 14 gives 14. Losses of other kinds stay.
    int32_t v = p->stat_cur[stat] + (lost > 0 ? lost : 0);
    p->stat_cur[stat] = (int16_t)(v > p->stat_max[stat] ? p->stat_max[stat] : v);
    p->update |= PU_RECALC_BONUS;
    msg_print_formatted(Ind, "You feel less %s.", loss_words[stat]);
    return true;
}

bool apply_disenchant(int Ind, int mode)
{
    // Entry 0 is only a filler: mode 0 draws one of the entries 1 to 8 instead.
    static const int slots[9] = {0,         INVEN_WIELD, INVEN_BOW,   INVEN_BODY, INVEN_OUTER,
                                 INVEN_ARM, INVEN_HEAD,  INVEN_HANDS, INVEN_FEET};
    player_type *p = player_at_index(Ind);
    if (!p || mode < 0 || mode > 8)
        return false;
    int slot = slots[mode ? mode : 1 + rand_int(8)];
    object_type *o = &p->inventory[slot];
    // An item without a single positive bonus has nothing to lose and counts as not hit.
    if (!o->k_idx || (o->to_h <= 0 && o->to_d <= 0 && o->to_a <= 0))
        return false;
    char name[OBJECT_NAME_LEN];
    describe_object(Ind, name, o, 0, 0);
    bool resists = false;
    // A name1 from 1 to 254 that fails the first roll gets a second one, so it resists in 94 of
    // 100 cases (70, and 80 in 100 of the other 30). Any other nonzero value has the first roll
    // only.
    if (o->name1 && rand_int(100) < 70)
        resists = true;
    else if (o->name1 >= 1 && o->name1 <= 254 && rand_int(100) < 80)
        resists = true;
    if (o->tval == TV_SWORD && o->sval == SV_SWORD_SPELLBANE)
        resists = true;
    if (resists) {
        msg_print_formatted(Ind, "Your %s (%c) resist%s!", name, index_to_label(slot),
                            o->number != 1 ? "" : "s");
        return true;
    }
    // A kind number out of range gives null, and the kind's own bonuses then count as 0.
    const object_kind_type *k =
        o->k_idx > 0 && o->k_idx < max_k_idx ? &k_info[o->k_idx] : nullptr;
    int16_t object_type::*const plusses[3] = {&object_type::to_h, &object_type::to_d,
                                              &object_type::to_a};
    int16_t object_kind_type::*const own[3] = {&object_kind_type::to_h, &object_kind_type::to_d,
                                               &object_kind_type::to_a};
    for (int i = 0; i < 3; i++) {
        int16_t &v = o->*plusses[i];
        // A bonus no better than what the kind has by itself is left alone.
        if (v <= (k ? k->*own[i] : 0))
            continue;
        if (v > 0)
            v--;
        // Each test sees the value already lowered. From 20 the bonus goes to 19, then to 18 in 33
        // of 100 cases, then one lower in 25 of 100; from 8 it goes to 7 and no further.
        if (v > 7 && rand_int(100) <= 32)
            v--;
        if (v > 15 && rand_int(100) <= 24)
            v--;
    }
    msg_print_formatted(Ind, "\xffoYour %s (%c) %s disenchanted!", name, index_to_label(slot),
                        o->number != 1 ? "were" : "was");
    p->update |= PU_RECALC_BONUS;
    p->window |= PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
    return true;
}

// ---------------------------------------------------------------------------
// Effects on the caster and his surroundings.

static bool hp_player_aux(int Ind, int amount, bool quiet)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    int band_before = health_band(p);
    if (p->martyr && !bypass_invuln)
        return false;
    int64_t a = amount;
    // Amounts up to 3 are spared, since rounding would turn a heal of 1 into nothing; 10 becomes
    // 7.
    if ((p->mode & MODE_HARD) && a > 3)
        a = a * 3 / 4;
    if (a <= 0 || p->chp >= p->mhp)
        return false;
    int64_t hp = (int64_t)p->chp + a;
    if (hp >= p->mhp) {
        p->chp = p->mhp;
        // At full hit points no part of a point may be left over.
        p->chp_frac = 0;
    } else {
        p->chp = (int16_t)hp;
    }
    refresh_monster_health(-Ind);
    p->redraw |= PR_HP;
    if (health_band(p) != band_before)
        redraw_grid_for_level(&p->wpos, p->py, p->px);
    p->window |= PW_PLAYER;
    if (quiet)
        return true;
    // The message tells what was asked for, before the cut of a hard life.
    int64_t tier = (int64_t)amount / 5;
    // The amount decides the words: below 5 a little better, 5 to 14 better, 15 to 34 much better,
    // from 35 very good.
    msg_print(Ind, tier == 0  ? "You feel a little better."
                   : tier < 3 ? "You feel better."
                   : tier < 7 ? "You feel much better."
                              : "You feel very good.");
    return true;
}

bool hp_player(int Ind, int amount) { return hp_player_aux(Ind, amount, false); }

bool hp_player_quiet(int Ind, int amount) { return hp_player_aux(Ind, amount, true); }

// The start town's surface and the first floor of the last tower take no
// lasting change of terrain from a spell.
static bool terrain_spell_forbidden(const worldpos *wpos)
{
    return projection_protected_level(wpos);
}

// Open ground that a spell may build on: floor, nothing lying there, not
// permanent.
static bool clean_floor(const grid_cell_type *c)
{
    return feature_has_flag(c->feature, FF_FLOOR) && !c->first_object &&
           !feature_is_permanent(c->feature);
}

void grow_trees(int Ind, int rad)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || terrain_spell_forbidden(&p->wpos) || worldpos_depth(&p->wpos) == ARENA_DEPTH)
        return;
    // A script may ask for any radius: the attempts grow with its square.
    rad = rad < 0 ? 0 : (rad > MAX_WID ? MAX_WID : rad);
    // On a town's surface row and column 0 may get trees too; elsewhere that edge is left out.
    int low = town_sector_surface(&p->wpos) ? 0 : 1;
    // These are tries, not trees: a grid drawn twice or unfit for a tree uses one up. Radius 3
    // makes 20 tries.
    int attempts = rad * rad + 11;
    for (int i = 0; i < attempts; i++) {
        // The sum of two draws lies most often near the middle, so the trees gather around the
        // caster. For radius 3 the sum less 6 runs from -6 to 6, and half of it from -3 to 3.
        int dy = (rand_int(2 * rad + 1) + rand_int(2 * rad + 1) - 2 * rad) / 2;
        int dx = (rand_int(2 * rad + 1) + rand_int(2 * rad + 1) - 2 * rad) / 2;
        int y = p->py + dy, x = p->px + dx;
        if (y < low || y > MAX_HGT - 1 || x < low || x > MAX_WID - 1)
            continue;
        // The offsets fill a square; this cuts it down to the radius.
        if (approx_distance(p->py, p->px, y, x) > rad)
            continue;
        const grid_cell_type *c = &cave[y][x];
        // An open house door is refused by name, so that no tree takes its place.
        if (!clean_floor(c) || c->feature == FEAT_HOUSE_DOOR_OPEN)
            continue;
        cave_set_feat(&p->wpos, y, x, FEAT_TREE);
    }
}

bool create_garden(int Ind, int chance)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    const worldpos *w = &p->wpos;
    level_cave cave = find_level_cave(w);
    if (!cave)
        return false;
    // The order matters on the surface: the sector must be known to lie in the world before
    // wild_grid is indexed with it.
    if (w->wz == 0 &&
        (town_sector_surface(w) || !worldpos_in_world(w) || wild_grid[w->wy][w->wx].level <= 2))
        return false;
    for (int y = 1; y < MAX_HGT - 1; y++)
        for (int x = 1; x < MAX_WID - 1; x++) {
            grid_cell_type *c = &cave[y][x];
            // Vault grids and key doors are kept whatever the roll.
            if ((c->info & CELL_VAULT) || find_grid_special(c, SPECIAL_KEY_DOOR))
                continue;
            if (!grid_is_replaceable(cave, y, x) || rand_int(100) + 1 >= chance)
                continue;
            // The objects go first, so that none is left lying under the new tree.
            delete_grid_objects(w, y, x, true);
            cave_set_feat(w, y, x, FEAT_TREE);
        }
    msg_print(Ind, "You see raw power escaping from the rocks!");
    msg_print_near(Ind, "You see raw power escaping from the rocks!");
    return true;
}

static int spell_duration(int t)
{
    int32_t lim = cfg.spell_stack_limit;
    // The configured limit is itself held to the 16-bit range, because the timers are stored in
    // such fields. With a limit of 200, a duration of 500 becomes 200 and -5 becomes 0.
    lim = lim > INT16_MAX ? INT16_MAX : (lim < 0 ? 0 : lim);
    return t < 0 ? 0 : (t > lim ? (int)lim : t);
}

// What every change of the two boosts ends with.
static bool boost_changed(int Ind, player_type *p)
{
    if (p->disturb_state)
        interrupt_player(Ind, false);
    p->update |= PU_RECALC_BONUS;
    flush_player_state(Ind);
    return true;
}

bool do_focus_shot(int Ind, int v, int power)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    int t = spell_duration(v);
    bool changed = false;
    if (t > 0) {
        // Only the start is announced and counts as a change; a call during the focus renews the
        // time quietly.
        if (!p->focus_time) {
            msg_print_formatted_near(Ind, "%s's arm movements turn blurry!", p->name);
            msg_print(Ind, "Your arms feel... dexterous!");
            changed = true;
        }
        p->focus_time = (int16_t)t;
        // Half the power is the focus value, and a fifth of that half is taken from the speed:
        // power 50 gives 25 and a speed change of -5.
        int16_t val = clamp_s16(power / 2);
        // The per-turn countdown keeps the value: the bonuses are worked out
        // again only when it changes.
        if (changed || val != p->focus_val) {
            p->focus_val = val;
            p->update |= PU_RECALC_BONUS;
            flush_player_state(Ind);
        }
        // Holding the aim costs speed for as long as it lasts.
        set_fast(Ind, t, -(power / 2) / 5);
    } else {
        if (p->focus_time) {
            msg_print_formatted_near(Ind, "You can see %s's arms again.", p->name);
            msg_print(Ind, "Your feel your arms turn into lead.");
            p->focus_time = 0;
            changed = true;
        }
        // Cleared even if no focus was running, so no value is left without a timer.
        p->focus_val = 0;
    }
    return changed ? boost_changed(Ind, p) : false;
}

bool do_xtra_stats(int Ind, int v, int power)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    int t = spell_duration(v);
    bool changed = false;
    // The bonus is set at the start only. A call while the boost runs changes its time but keeps
    // the old bonus, even for another power.
    if (t > 0 && !p->xtrastat) {
        msg_print_formatted_near(Ind, "%s seems to be more powerful!", p->name);
        msg_print(Ind, "You feel... powerful!");
        int8_t bonus = (int8_t)(power / 5 < INT8_MIN ? INT8_MIN
                                : power / 5 > INT8_MAX ? INT8_MAX
                                                       : power / 5);
        // A_WIS is not among the boosted stats.
        for (int s : {A_STR, A_INT, A_DEX, A_CON, A_CHR})
            p->xtrastat_bonus[s] = bonus;
        changed = true;
    } else if (t == 0 && p->xtrastat) {
        msg_print_formatted_near(Ind, "%s returns to %s normal self.", p->name,
                                 p->male ? "his" : "her");
        msg_print(Ind, "You somehow feel weak.");
        std::memset(p->xtrastat_bonus, 0, sizeof p->xtrastat_bonus);
        changed = true;
    }
    // Stored in every case, which is also how the boost is prolonged or ended.
    p->xtrastat = (int16_t)t;
    return changed ? boost_changed(Ind, p) : false;
}

bool do_banish_animals(int Ind, int power)
{
    player_type *p = player_at_index(Ind);
    if (!p || power <= 0)
        return false;
    int n = 0;
    for (int i = 1; i < m_max && i < MAX_M_IDX; i++) {
        monster_type *m = &monster_list[i];
        // An entry with r_idx 0 is empty, and monsters of other levels are passed over.
        if (!m->r_idx || !(m->wpos == p->wpos))
            continue;
        const monster_race_type *r = monster_race_of(m);
        if ((r->flags1 & RF1_UNIQUE) || !(r->flags3 & RF3_ANIMAL) || (r->flags9 & RF9_IM_TELE))
            continue;
        // The chance is one less than the lead of power over level: power 60 against level 20
        // gives 39 in 100, and a lead of 101 or more always works.
        int d = power - r->level;
        if (d > 0 && rand_int(100) + 1 < d) {
            erase_monster(i, true);
            n++;
        }
    }
    // The rows must rise by their limit, as the first one above the count is taken; the last limit
    // catches every larger count. No animal at all gets the first row too.
    static const struct {
        int below;
        const char *own, *near;
    } texts[] = {
        {5, "A few here longs for their gardens.",
         "%s tried hard but alas can only convert a few."},
        {10, "A handful here longs for their gardens.",
         "%s tried hard but alas can only convert a handful."},
        {20, "A pack here abandoned evil to retire in their gardens.",
         "%s tried hard and you notice animals going away."},
        {50, "It's a near-miracle!", "%s pulled this one off nicely."},
        {INT32_MAX, "The Day of Returning is here!.",
         "You see %s's tears of joy at the number of returning animals."},
    };
    for (const auto &t : texts)
        if (n < t.below) {
            msg_print_formatted(Ind, "\xffg%s", t.own);
            char near[MONSTER_DESC_SIZE * 2];
            // The near text serves as the format here, so each must hold exactly one %s, for the
            // name. The finished line is then passed on as an argument, where a percent sign in a
            // name does no harm.
            std::snprintf(near, sizeof near, t.near, p->name);
            msg_print_formatted_near(Ind, "\xffg%s", near);
            break;
        }
    return true;
}

void warding_glyph(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || terrain_spell_forbidden(&p->wpos) || p->py < 0 || p->py >= MAX_HGT ||
        p->px < 0 || p->px >= MAX_WID)
        return;
    grid_cell_type *c = &cave[p->py][p->px];
    // On any other ground the spell fails without a word.
    if (clean_floor(c))
        set_grid_feature(cave, p->py, p->px, FEAT_GLYPH);
}

void identify_pack(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    for (int i = 0; i < INVEN_TOTAL; i++) {
        object_type *o = &p->inventory[i];
        if (!o->k_idx)
            continue;
        // Two kinds of knowledge are set: the player learns the kind of item, and this one object
        // is marked as known.
        mark_kind_aware(Ind, o);
        mark_object_known(o);
    }
    p->update |= PU_RECALC_BONUS;
    // Items that differed only in what was known of them may now stack or sort differently.
    p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
    p->window |= PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
    flush_player_state(Ind);
}

void wizard_lock(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    // dir indexes ddy and ddx, so it is tested before they are read.
    if (!p || dir < 0 || dir > 9)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    int y = p->py + ddy[dir], x = p->px + ddx[dir];
    if (!cave || y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return;
    grid_cell_type *c = &cave[y][x];
    if (c->feature == FEAT_CLOSED_DOOR) {
        set_grid_feature(cave, y, x, FEAT_LOCKED_DOOR);
        msg_print(Ind, "The door locks!");
    } else if (c->feature >= FEAT_LOCKED_DOOR && c->feature < FEAT_LOCKED_DOOR_FAST) {
        set_grid_feature(cave, y, x, c->feature + 1);
        msg_print(Ind, "The door appears stronger!");
    } else if (c->feature == FEAT_LOCKED_DOOR_FAST) {
        msg_print(Ind, "The door is locked fast already!");
    } else {
        msg_print(Ind, "You see no lockable door there");
    }
}

// Lifts the curses the spell can break, the equipment first; with `all` the
// heavy curses too and no early end. A permanent curse yields only to an
// administrator.
static int lift_curses(int Ind, bool all)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return 0;
    bool admin = p->admin_wiz || p->admin_dm;
    int count = 0;
    for (int k = 0; k < INVEN_TOTAL; k++) {
        // Turns the count into a slot with the worn items in front. If INVEN_WIELD were 24 and
        // INVEN_TOTAL 38, k 0 to 13 would give slots 24 to 37, and k 14 would give pack slot 0.
        int slot = k < INVEN_TOTAL - INVEN_WIELD ? INVEN_WIELD + k : k - (INVEN_TOTAL - INVEN_WIELD);
        object_type *o = &p->inventory[slot];
        if (!o->k_idx || !(o->ident & IDENT_CURSED))
            continue;
        uint32_t f1, f2, f3, f4, f5, esp;
        get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
        // Skipped items do not end the loop, so a heavy curse on a worn item does not keep the
        // spell from the pack.
        if ((!all && (f3 & TR3_HEAVY_CURSE)) || (!admin && (f3 & TR3_PERMA_CURSE)))
            continue;
        o->ident &= (uint8_t)~IDENT_CURSED;
        o->ident |= IDENT_SENSED;
        // This replaces any note the item had. The word is not in the list that lose_all_info
        // clears, so it remains after forgetting.
        o->note = (uint16_t)intern_string("uncursed");
        p->update |= PU_RECALC_BONUS;
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
        count++;
        // The weaker spell stops in half the cases after each curse it lifts, but never before the
        // first.
        if (!all && rand_int(100) < 50)
            break;
    }
    return count;
}

int remove_curse(int Ind) { return lift_curses(Ind, false); }

int remove_all_curse(int Ind) { return lift_curses(Ind, true); }

bool restore_level(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->exp >= p->max_exp)
        return false;
    msg_print(Ind, "You feel your life energies returning.");
    p->exp = p->max_exp;
    // Called once the experience is back, so that the level is worked out from the restored value.
    adjust_player_level(Ind);
    return true;
}

bool lose_all_info(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    // Only notes that match one of these words exactly are wiped; any other inscription stays on
    // the item.
    static const char *const quality_words[] = {"cursed",    "broken",    "good",
                                                "average",   "excellent", "worthless",
                                                "special",   "terrible"};
    for (int i = 0; i < INVEN_TOTAL; i++) {
        object_type *o = &p->inventory[i];
        // Items marked IDENT_STORE keep both their note and what is known of them.
        if (!o->k_idx || (o->ident & IDENT_STORE))
            continue;
        // Has to run before IDENT_SENSED is cleared below, since that bit decides whether the note
        // is looked at.
        if ((o->ident & IDENT_SENSED) && o->note) {
            const char *note = interned_string(o->note);
            for (const char *w : quality_words)
                if (note && std::strcmp(note, w) == 0) {
                    o->note = 0;
                    break;
                }
        }
        // Only the item's own marks are cleared; the kinds the player has learned, as through
        // identify_pack, are not touched here.
        o->ident &= (uint8_t)~(IDENT_SENSED | IDENT_EMPTY | IDENT_KNOWN);
    }
    p->update |= PU_RECALC_BONUS;
    p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
    p->window |= PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
    wiz_dark(Ind);
    return true;
}
