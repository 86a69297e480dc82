#include "magic/effects.h"

#include "player/pending.h"
#include "player/player.h"

// The effects come with the magic modules; until then nothing is hurt or moved.
void take_hit(int Ind, int damage, const char *killer, int Ind_attacker)
{
    (void)Ind; (void)damage; (void)killer; (void)Ind_attacker;
}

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

// The stat routines come with the magic modules; until then no stat moves
// and nothing claims that one did.
bool dec_stat(int Ind, int stat, int amount, int permanent)
{
    (void)Ind; (void)stat; (void)amount; (void)permanent;
    return false;
}

bool do_dec_stat(int Ind, int stat, int mode)
{
    (void)Ind; (void)stat; (void)mode;
    return false;
}

// Placeholder: forgetting the pack's knowledge and the level map comes with the
// spell-effect library; until then nothing is forgotten and nothing claims it.
bool lose_all_info(int Ind)
{
    (void)Ind;
    return false;
}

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

bool res_stat(int Ind, int stat)
{
    (void)Ind; (void)stat;
    return false;
}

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

bool check_st_anchor(const worldpos *wpos, int y, int x)
{
    (void)wpos; (void)y; (void)x;
    return false;
}
