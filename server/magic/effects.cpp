#include "magic/effects.h"

#include "player/pending.h"
#include "player/player.h"

// Placeholder: damage to players is not built; nobody is hurt.
void take_hit(int Ind, int damage, const char *killer, int Ind_attacker)
{
    (void)Ind; (void)damage; (void)killer; (void)Ind_attacker;
}

// Placeholder: experience drain is not built; nobody loses experience.
void take_xp_hit(int Ind, int32_t amount, const char *killer, bool permanent, bool may_kill)
{
    (void)Ind; (void)amount; (void)killer; (void)permanent; (void)may_kill;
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
