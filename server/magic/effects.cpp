#include "magic/effects.h"

#include "core/maintenance.h"
#include "core/message.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "magic/teleport.h"
#include "object/tval.h"
#include "player/experience.h"
#include "player/party_commands.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/target.h"
#include "player/timed.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/worldpos.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// The health band a player's grid shows: 0 to 6 by tenths of his hit
// points, 10 above that. A character without hit points is in band 0.
static int health_band(const player_type *p)
{
    if (p->mhp <= 0)
        return 0;
    int band = (int)((int32_t)p->chp * 95 / ((int32_t)p->mhp * 10));
    return band > 6 ? 10 : band;
}

static int16_t clamp_s16(int64_t v)
{
    return (int16_t)(v < INT16_MIN ? INT16_MIN : (v > INT16_MAX ? INT16_MAX : v));
}

// The cause of a death goes into the record's texts; the text is cut to fit
// and never read as a format. A winner's entry in the death list ends in one
// byte 0x01 after the text.
static void record_death_cause(player_type *p, const char *died_from, const char *list_text)
{
    std::snprintf(p->died_from, sizeof p->died_from, "%s", died_from ? died_from : "");
    if (p->ghost)
        return;
    const char *t = list_text ? list_text : "";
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
    int w = find_player_by_id(p->blood_bond);
    if (w <= 0 || w != Ind_attacker)
        return false;
    player_type *q = player_at_index(w);
    if (!q)
        return false;
    p->chp = p->mhp;
    q->chp = q->mhp;
    p->redraw |= PR_HP;
    q->redraw |= PR_HP;
    msg_broadcast_format(0, "%s won the blood bond against %s.", q->name, p->name);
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
    const object_type *neck = &p->inventory[INVEN_NECK];
    if (neck->k_idx && neck->tval == TV_AMULET && neck->sval == SV_AMULET_HERMIT)
        return;
    if (p->martyr && !bypass_invuln)
        return;
    int band_before = health_band(p);
    if (p->death || p->store_num >= 0)
        return;
    if (!hit_from || std::strcmp(hit_from, "life draining") != 0)
        interrupt_player(Ind, true);

    if (p->invuln && !bypass_invuln) {
        if (rand_int(100) < 40) {
            msg_print(Ind, "The attack is fully deflected by the magic shield.");
            return;
        }
        damage /= 2;
    }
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

    p->chp = clamp_s16((int64_t)p->chp - damage);
    p->deathblow = damage;
    refresh_monster_health(-Ind);
    p->redraw |= PR_HP;
    if (health_band(p) != band_before)
        redraw_grid_for_level(&p->wpos, p->py, p->px);
    p->window |= PW_PLAYER;
    if (p->chp >= 0)
        return;

    play_sound(Ind, SOUND_DEATH);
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
        record_death_cause(p, "Insanity", "Insanity");
        std::snprintf(p->really_died_from, sizeof p->really_died_from, "%s",
                      hit_from ? hit_from : "");
        p->death = 1;
        p->deathblow = 0;
        return;
    }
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
    adjust_player_level(Ind);
    if (may_kill && p->exp == 0) {
        play_sound(Ind, SOUND_DEATH);
        record_death_cause(p, hit_from, hit_from);
        p->death = 1;
        p->deathblow = 0;
    }
}

uint8_t bypass_invuln;

bool hp_player_quiet(int Ind, int amount)
{
    player_type *p = player_at_index(Ind);
    if (!p || amount <= 0 || p->chp >= p->mhp)
        return false;
    int32_t hp = (int32_t)p->chp + amount;
    p->chp = (int16_t)(hp > p->mhp ? p->mhp : hp);
    p->redraw |= PR_HP;
    return true;
}

// Placeholder: the stat routines are not built; no stat falls, and none claims to.
bool dec_stat(int Ind, int stat, int amount, int permanent)
{
    (void)Ind; (void)stat; (void)amount; (void)permanent;
    return false;
}

// Placeholder: the stat routines are not built; no stat falls, and none claims to.
bool do_dec_stat(int Ind, int stat, int mode)
{
    (void)Ind; (void)stat; (void)mode;
    return false;
}

// Placeholder: forgetting the pack's knowledge and the level map is not built;
// nothing is forgotten and nothing claims it.
bool lose_all_info(int Ind)
{
    (void)Ind;
    return false;
}

// Placeholder: the stat routines are not built; no stat falls, and none claims to.
bool reduce_stat_by_mode(int Ind, int stat, int mode, int sustain_chance, int unused, int permanent)
{
    (void)Ind; (void)stat; (void)mode; (void)sustain_chance; (void)unused; (void)permanent;
    return false;
}

// A drain that has run out has nothing left to hold: its counter is cleared
// so that it is not given back twice.
void undo_timed_stat_drain(int Ind, int stat)
{
    player_type *p = player_at_index(Ind);
    if (p && stat >= 0 && stat < STAT_COUNT)
        p->stat_drain_time[stat] = 0;
}

// Placeholder: the stat routines are not built; no stat is restored, and none claims to be.
bool res_stat(int Ind, int stat)
{
    (void)Ind; (void)stat;
    return false;
}

// Placeholder: the stat routines are not built; no stat rises, and none claims to.
bool do_inc_stat(int Ind, int stat)
{
    (void)Ind; (void)stat;
    return false;
}

void do_focus_shot(int Ind, int v, int power)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    p->focus_time = (int16_t)(v < 0 ? 0 : v);
    p->focus_val = (int16_t)(p->focus_time ? power : 0);
}

void do_xtra_stats(int Ind, int v, int power)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    p->xtrastat = (int16_t)(v < 0 ? 0 : v);
    p->xtrastat_power = (int16_t)(p->xtrastat ? power : 0);
}

void polymorph_into_form(int Ind, int r_idx, bool forced)
{
    (void)forced;
    player_type *p = player_at_index(Ind);
    if (!p || r_idx < 0)
        return;
    p->body_monster = (int16_t)r_idx;
    p->body_changed = 1;
    p->update |= PU_RECALC_BONUS | PU_RECALC_HP | PU_RECALC_MANA | PU_RECALC_VIEW;
}

// Placeholder: space-time anchors are not built; no anchor holds.
bool check_st_anchor(const worldpos *wpos, int y, int x)
{
    (void)wpos; (void)y; (void)x;
    return false;
}
