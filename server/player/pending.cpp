/*
 * Works off the flag words a character collects while the game changes him: updates recompute
 * derived values, redraws send them to the client, and windows send item lists.
 * process_player_passes runs them in that order because a recompute may set redraw and window
 * bits, which are then served in the same pass. A bit is taken out before its action, so an action
 * may ask for another round. Notices about the pack are a separate call. The other functions
 * derive what is shown, such as the title, plusses, sanity and health bars, from the character's
 * state.
 */
#include "player/pending.h"

#include "cmd/inventory.h"
#include "core/message.h"
#include "core/server_packets.h"
#include "monster/visibility.h"
#include "object/pack.h"
#include "player/bonuses.h"
#include "player/experience.h"
#include "player/hitpoints.h"
#include "player/player.h"
#include "script/script_host.h"
#include "world/display.h"
#include "world/view.h"

#include <cstdio>
#include <cstring>

static player_type *player_of(int Ind)
{
    return player_at_index(Ind);
}

// Does nothing while a level change is pending. process_player_passes has no such test, so called
// directly it still sends redraws in that state.
void flush_player_state(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p || p->new_level_flag)
        return;
    process_player_passes(Ind);
}

void process_player_passes(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return;
    if (p->update)
        process_player_updates(Ind);
    if (p->redraw)
        send_player_redraws(Ind);
    if (p->window)
        process_player_windows(Ind);
}

// Takes the bit out of the word and says whether it was there, so the
// action that follows may set it again for the next pass.
static bool take_bit(uint32_t *word, uint32_t bit)
{
    if (!(*word & bit))
        return false;
    *word &= ~bit;
    return true;
}

void process_player_notices(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return;
    // Combining goes first, so that a reorder asked for at the same time, or by the combining
    // itself, sorts the merged stacks.
    if (take_bit(&p->notice, PN_COMBINE_PACK))
        combine_pack(Ind);
    if (take_bit(&p->notice, PN_REORDER_PACK))
        reorder_pack(Ind);
}

// Under the reduced-light option a running character carries a light of
// radius 1 at most; a changed radius recomputes the light and what is seen.
static void check_light_radius(player_type *p)
{
    if (p->running && p->view_reduce_lite) {
        if (p->cur_lite > 1)
            p->cur_lite = 1;
        if (p->cur_lite2 > 1)
            p->cur_lite2 = 1;
    }
    // The old radii are the ones last acted on. process_player_updates calls this ahead of its
    // light and monster steps, so the bits set here are served in the same call unless a level
    // change is pending.
    if (p->cur_lite != p->old_lite || p->cur_lite2 != p->old_lite2) {
        p->update |= PU_RECALC_LIGHT | PU_REFRESH_MONSTERS;
        p->old_lite = p->cur_lite;
        p->old_lite2 = p->cur_lite2;
    }
}

// Derives the maximum from level and wisdom and shifts the current value with it; a current value
// pushed below zero means death by insanity. An unchanged maximum ends the call early, without a
// redraw.
void recompute_sanity(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return;
    int lev = p->lev > 50 ? 50 : p->lev;
    int wis = p->stat_ind[A_WIS];
    if (wis < 0)
        wis = 0;
    if (wis > 37)
        wis = 37;
    // The table is offset by 128, so `a` runs from -5 to 15. At level 20, index 0 gives 100 - 50 +
    // 5 = 55 and index 37 gives 100 + 150 + 5 = 255.
    int a = sanity_table[wis] - 128;
    int m = 5 * lev + (a * lev) / 2 + 5;
    if (m < lev + 1)
        m = lev + 1;
    if (m == p->msane)
        return;

    // The distance below the maximum is kept: 40 of 55 becomes 240 of 255. When the maximum drops
    // by more than the current value holds, as from 10 of 100 to a maximum of 80, the result is
    // -10.
    int csane = p->csane + (m - p->msane);
    if (csane < 0) {
        // A death already being handled must not be started a second time, so the value just stops
        // at 0.
        if (p->death_in_progress) {
            csane = 0;
        } else {
            play_sound(Ind, SOUND_DEATH);
            msg_print(Ind, "\xffvYou turn into an unthinking vegetable.");
            std::snprintf(p->died_from, sizeof p->died_from, "%s", "Insanity");
            std::snprintf(p->really_died_from, sizeof p->really_died_from, "%s", "Insanity");
            if (!p->ghost) {
                std::snprintf(p->died_from_list, sizeof p->died_from_list, "%s%s", "Insanity",
                              p->total_winner ? "\x01" : "");
                p->died_from_depth = (int16_t)worldpos_depth(&p->wpos);
            }
            p->death = 1;
            p->deathblow = 0;
        }
    }
    p->csane = (int16_t)csane;
    p->msane = (int16_t)m;
    if (p->csane >= m) {
        p->csane = (int16_t)m;
        p->csane_frac = 0;
    }
    p->redraw |= PR_SANITY;
    p->window |= PW_PLAYER;
}

// A name offset of 0 marks an empty record. The unsigned cast makes a negative index fail the
// range test.
static bool skill_defined(int i)
{
    return s_info && s_head && (uint32_t)i < s_head->max_records && s_info[i].name;
}

void process_player_updates(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return;

    if (take_bit(&p->update, PU_SEND_SKILLS))
        for (int i = 1; i < MAX_SKILLS; i++)
            if (skill_defined(i))
                send_skill_init(Ind, i);
    // Only skills marked as changed are sent, and the mark is cleared with the sending; the skill
    // points go out in any case.
    if (take_bit(&p->update, PU_SEND_SKILL_MODS)) {
        for (int i = 1; i < MAX_SKILLS; i++) {
            if (!skill_defined(i))
                continue;
            if (p->s_info[i].changed) {
                send_skill_mod(Ind, i);
                p->s_info[i].changed = 0;
            }
        }
        send_skill_points(Ind);
    }
    // Bonuses come ahead of hit points, sanity and mana, so bits the recompute sets for those are
    // served in this call. If removing equipment asks for new bonuses, that bit waits for the next
    // pass.
    if (take_bit(&p->update, PU_RECALC_BONUS)) {
        recompute_player_bonuses(Ind);
        remove_forbidden_equipment(Ind);
    }
    if (take_bit(&p->update, PU_LIGHT_RADIUS))
        check_light_radius(p);
    if (take_bit(&p->update, PU_RECALC_HP))
        recompute_hit_points(Ind);
    if (take_bit(&p->update, PU_RECALC_SANITY))
        recompute_sanity(Ind);
    if (take_bit(&p->update, PU_RECALC_MANA))
        recompute_mana(Ind);

    // View, light and visibility wait until the character stands on his new
    // level.
    if (p->new_level_flag)
        return;
    // When a level change is pending, these bits stay set and are served by a later call.
    // Forgetting precedes recomputing, so a fresh view or light isn't wiped by an old request.
    if (take_bit(&p->update, PU_FORGET_LIGHT))
        clear_player_light(Ind);
    if (take_bit(&p->update, PU_FORGET_VIEW))
        clear_player_view(Ind);
    if (take_bit(&p->update, PU_RECALC_VIEW))
        recompute_player_view(Ind);
    if (take_bit(&p->update, PU_RECALC_LIGHT))
        recompute_player_light(Ind);
    // The view hook has no work of its own.
    take_bit(&p->update, PU_VIEW_HOOK);
    // The full refresh covers the lighter one, whose bit is dropped beforehand; if the refresh
    // sets it again, the next step still runs.
    if (take_bit(&p->update, PU_REFRESH_ALL_MONSTERS)) {
        p->update &= ~PU_REFRESH_MONSTERS;
        refresh_level_monster_visibility(Ind, 1);
        request_player_visibility_refresh();
    }
    if (take_bit(&p->update, PU_REFRESH_MONSTERS)) {
        refresh_level_monster_visibility(Ind, 0);
        request_player_visibility_refresh();
    }
    if (take_bit(&p->update, PU_CLIENT_SCRIPT))
        exec_lua(Ind, "update_client()");
}

const char *shown_title(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return "";
    if (p->ghost)
        return "Ghost";
    if (p->total_winner || p->lev > 100)
        return p->male ? "**KING**" : "**QUEEN**";
    return player_title(p->pclass, p->lev, p->male);
}

// Known to the player: identified, or an easily known kind he is aware of
// with no artifact or ego names.
bool object_known_to_player(const player_type *p, const object_type *o)
{
    if (o->ident & IDENT_KNOWN)
        return true;
    if (!k_info || o->k_idx <= 0 || o->k_idx >= MAX_K_IDX)
        return false;
    return k_info[o->k_idx].easy_known && p->obj_aware[o->k_idx] && !o->name1 && !o->name2 &&
           !o->name2b;
}

// Item plusses are added only once the item is known, so the shown sum doesn't give away an
// unidentified one: a base of 5 with an unknown weapon of +7 stays 5. Without a character all four
// results are 0.
void shown_plusses(int Ind, int16_t *shoot_h, int16_t *shoot_d, int16_t *melee_h,
                   int16_t *melee_d)
{
    player_type *p = player_of(Ind);
    if (!p) {
        *shoot_h = *shoot_d = *melee_h = *melee_d = 0;
        return;
    }
    int mh = p->dis_to_h + p->to_h_melee;
    int md = p->dis_to_d + p->to_d_melee;
    int sh = p->dis_to_h + p->to_h_ranged;
    int sd = p->to_d_ranged;
    const object_type *w = &p->inventory[INVEN_WIELD];
    if (w->k_idx && object_known_to_player(p, w))
        mh += w->to_h, md += w->to_d;
    const object_type *b = &p->inventory[INVEN_BOW];
    if (b->k_idx && object_known_to_player(p, b))
        sh += b->to_h, sd += b->to_d;
    const object_type *a = &p->inventory[INVEN_AMMO];
    if (a->k_idx && object_known_to_player(p, a))
        sh += a->to_h, sd += a->to_d;
    *shoot_h = (int16_t)sh;
    *shoot_d = (int16_t)sd;
    *melee_h = (int16_t)mh;
    *melee_d = (int16_t)md;
}

// The skill level decides the detail: a word below 10, a bar of stars from 10, a percentage from
// 20, the numbers from 40. The colour follows the percentage in all four, and each form is laid
// out for nine characters. A maximum of 0 counts as 100 percent, which avoids a division by zero.
void sanity_display_text(int csane, int msane, int health_level, char out[16], uint8_t *colour)
{
    int pct = msane ? 100 * csane / msane : 100;
    const char *word;
    if (pct < 0)
        word = "Vegetable", *colour = 4;
    else if (pct < 10)
        word = "      Mad", *colour = 16;
    else if (pct < 25)
        word = "   Insane", *colour = 3;
    else if (pct < 50)
        word = "    Weird", *colour = 11;
    else if (pct < 75)
        word = "     Sane", *colour = 5;
    else
        word = "    Sound", *colour = 13;

    if (health_level >= 40) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%4d/%4d", csane, msane);
        std::memcpy(out, buf, 9);
        out[9] = '\0';
    } else if (health_level >= 20) {
        std::snprintf(out, 16, "     %3d%%", pct);
    } else if (health_level >= 10) {
        // 50 percent gives 4 stars and 99 already gives 9. A negative percentage is lifted to
        // none.
        int stars = pct / 11;
        if (stars < 0)
            stars = 0;
        if (stars > 9)
            stars = 9;
        for (int i = 0; i < 9; i++)
            out[i] = i < stars ? '*' : '-';
        out[9] = '\0';
    } else {
        std::snprintf(out, 16, "%s", word);
    }
}

void send_sanity_display(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return;
    char text[16];
    uint8_t colour = 0;
    sanity_display_text(p->csane, p->msane, player_skill_level(p, SKILL_HEALTH), text, &colour);
    send_sanity(Ind, colour, text);
}

// Length and colour of a health bar at hp of mhp.
static void health_bar(int hp, int mhp, int *length, int *colour)
{
    // Callers rule out an mhp of 0 or less. The long long product keeps 100 * hp from overflowing
    // an int.
    int pct = (int)(100LL * hp / mhp);
    if (pct < 10)
        *colour = 4;
    else if (pct < 25)
        *colour = 12;
    else if (pct < 60)
        *colour = 3;
    else if (pct < 100)
        *colour = 11;
    else
        *colour = 13;
    // Length is 1 to 10: 45 percent gives 5, and 90 or more gives 10, while the last colour needs
    // the full 100.
    if (pct <= 9)
        *length = 1;
    else if (pct < 90)
        *length = pct / 10 + 1;
    else
        *length = 10;
}

void send_tracked_health(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return;
    // health_who is 0 for nobody, positive for a monster index and negative for a player, so -3 is
    // the player at 3. In the branches below, 0, 0 is sent when there is no usable target, and 0,
    // 1 when there is one that can't be made out.
    int who = p->health_who;
    if (who == 0) {
        send_monster_health(Ind, 0, 0);
        return;
    }
    if (p->image) {
        send_monster_health(Ind, 0, 1);
        return;
    }
    int length, colour;
    if (who > 0) {
        if (who >= MAX_M_IDX || !monster_list[who].r_idx) {
            send_monster_health(Ind, 0, 0);
            return;
        }
        const monster_type *m = &monster_list[who];
        if (!p->mon_vis[who]) {
            send_monster_health(Ind, 0, 1);
            return;
        }
        if (m->max_hp <= 0) {
            send_monster_health(Ind, 0, 0);
            return;
        }
        health_bar(m->hp, m->max_hp, &length, &colour);
        send_monster_health(Ind, length, colour);
        return;
    }
    if (p->conn == -1)
        return;
    int other = -who;
    player_type *q = player_of(other);
    if (!q || q->conn == -1) {
        send_monster_health(Ind, 0, 0);
        return;
    }
    if (!p->play_vis[other]) {
        send_monster_health(Ind, 0, 1);
        return;
    }
    if (q->mhp <= 0) {
        send_monster_health(Ind, 0, 0);
        return;
    }
    health_bar(q->chp, q->mhp, &length, &colour);
    // Fear and then paralysis replace the health colour; the later test wins when both hold.
    if (q->afraid)
        colour = 10;
    if (q->paralyzed)
        colour = 6;
    send_monster_health(Ind, length, colour);
}

static void send_all_stats(int Ind, const player_type *p)
{
    for (int i = 0; i < STAT_COUNT; i++)
        send_stat(Ind, i, p->stat_top[i], p->stat_use[i], p->stat_ind[i], p->stat_cur[i]);
}

static void send_exp(int Ind, const player_type *p)
{
    // Level 1 reads entry 0; outside 1 to 99 the table isn't read and 0 is sent.
    int32_t next = (p->lev >= 1 && p->lev <= 99) ? player_exp[p->lev - 1] : 0;
    send_experience(Ind, (uint16_t)p->lev, p->max_exp, p->exp, next);
}

static void send_plusses_of(int Ind)
{
    int16_t sh, sd, mh, md;
    shown_plusses(Ind, &sh, &sd, &mh, &md);
    send_plusses(Ind, 0, 0, sh, sd, mh, md);
}

static const char *form_name(const player_type *p)
{
    if (!r_info || !r_name || p->body_monster < 0 || p->body_monster >= MAX_R_IDX)
        return "";
    // The record holds an offset into the r_name text, not a pointer.
    return r_name + r_info[p->body_monster].name;
}

void send_player_redraws(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return;
    uint32_t *r = &p->redraw;

    if (take_bit(r, PR_MESSAGE))
        msg_print(Ind, "");
    if (take_bit(r, PR_MAP))
        send_full_map(Ind);
    // One bit sends the whole basic block. The single bits it covers are cleared first, so the
    // steps further down don't send the same values again.
    if (take_bit(r, PR_BASIC)) {
        *r &= ~PR_BASIC_BITS;
        send_char_info(Ind, p->prace, p->pclass, p->male, p->mode);
        send_title(Ind, shown_title(Ind));
        send_exp(Ind, p);
        send_exp(Ind, p);
        send_all_stats(Ind, p);
        send_ac(Ind, p->dis_ac, p->dis_to_a);
        send_hp(Ind, p->mhp, p->chp);
        send_sanity_display(Ind);
        send_sp(Ind, p->msp, p->csp);
        send_gold(Ind, p->au, p->balance);
        send_depth(Ind, &p->wpos);
        send_tracked_health(Ind);
    }
    if (take_bit(r, PR_ENCUMBER)) {
        const uint8_t f[11] = {
            (uint8_t)(p->cumber_armor != 0), (uint8_t)(p->awkward_armor != 0),
            (uint8_t)(p->cumber_glove != 0), (uint8_t)(p->heavy_wield != 0),
            (uint8_t)(p->heavy_shoot != 0), (uint8_t)(p->icky_wield != 0),
            (uint8_t)(p->awkward_wield != 0), (uint8_t)(p->easy_wield != 0),
            (uint8_t)(p->cumber_weight != 0), (uint8_t)(p->cumber_martial != 0),
            (uint8_t)(p->awkward_shoot != 0),
        };
        send_encumberment(Ind, f);
    }
    if (take_bit(r, PR_CHAR_INFO))
        send_char_info(Ind, p->prace, p->pclass, p->male, p->mode);
    if (take_bit(r, PR_TITLE))
        send_title(Ind, shown_title(Ind));
    if (take_bit(r, PR_LEVEL))
        send_exp(Ind, p);
    if (take_bit(r, PR_EXP))
        send_exp(Ind, p);
    if (take_bit(r, PR_STATS))
        send_all_stats(Ind, p);
    if (take_bit(r, PR_ARMOR))
        send_ac(Ind, p->dis_ac, p->dis_to_a);
    if (take_bit(r, PR_HP))
        send_hp(Ind, p->mhp, p->chp);
    if (take_bit(r, PR_SANITY))
        send_sanity_display(Ind);
    if (take_bit(r, PR_MANA))
        send_sp(Ind, p->msp, p->csp);
    if (take_bit(r, PR_GOLD))
        send_gold(Ind, p->au, p->balance);
    if (take_bit(r, PR_DEPTH))
        send_depth(Ind, &p->wpos);
    if (take_bit(r, PR_HEALTH))
        send_tracked_health(Ind);
    if (take_bit(r, PR_HISTORY))
        for (int i = 0; i < HISTORY_LINES; i++) {
            // The stored line may fill its whole width with no terminator; the extra byte supplies
            // one.
            char line[HISTORY_LINE_SIZE + 1];
            std::memcpy(line, p->history[i], HISTORY_LINE_SIZE);
            line[HISTORY_LINE_SIZE] = '\0';
            send_history(Ind, (uint16_t)i, line);
        }
    if (take_bit(r, PR_VARIOUS))
        send_various(Ind, (uint16_t)p->ht, (uint16_t)p->wt, (uint16_t)p->age, (uint16_t)p->sc,
                     form_name(p));
    if (take_bit(r, PR_PLUSSES))
        send_plusses_of(Ind);
    if (take_bit(r, PR_SKILLS))
        send_skills(Ind);
    // Like the basic block: the single bits covered are cleared before the states are sent
    // together.
    if (take_bit(r, PR_EXTRA)) {
        *r &= ~PR_EXTRA_BITS;
        send_afk(Ind, p->afk != 0);
        send_cut(Ind, (uint16_t)p->cut);
        if (p->cut == 0)
            send_depth(Ind, &p->wpos);
        if (!(p->stun == 0 && p->afk))
            send_stun(Ind, (uint16_t)p->stun);
        send_food(Ind, (uint16_t)p->food);
        send_blind(Ind, p->blind != 0);
        send_confused(Ind, p->confused != 0);
        send_fear(Ind, p->afraid != 0);
        send_poison(Ind, p->poisoned != 0);
        send_state(Ind, p->paralyzed != 0, p->searching != 0, p->resting != 0);
        // Speed is sent relative to 110: 120 goes out as 10, 100 as -10.
        send_speed(Ind, (int16_t)(p->pspeed - 110));
        send_study(Ind, p->skill_points != 0);
    }
    if (take_bit(r, PR_CUT)) {
        send_cut(Ind, (uint16_t)p->cut);
        if (p->cut == 0)
            send_depth(Ind, &p->wpos);
    }
    if (take_bit(r, PR_STUN))
        send_stun(Ind, (uint16_t)p->stun);
    if (take_bit(r, PR_HUNGER))
        send_food(Ind, (uint16_t)p->food);
    if (take_bit(r, PR_BLIND))
        send_blind(Ind, p->blind != 0);
    if (take_bit(r, PR_CONFUSED))
        send_confused(Ind, p->confused != 0);
    if (take_bit(r, PR_AFRAID))
        send_fear(Ind, p->afraid != 0);
    if (take_bit(r, PR_POISONED))
        send_poison(Ind, p->poisoned != 0);
    if (take_bit(r, PR_STATE))
        send_state(Ind, p->paralyzed != 0, p->searching != 0, p->resting != 0);
    if (take_bit(r, PR_SPEED))
        send_speed(Ind, (int16_t)(p->pspeed - 110));
    if (take_bit(r, PR_STUDY))
        send_study(Ind, p->skill_points != 0);
}

void process_player_windows(int Ind)
{
    player_type *p = player_of(Ind);
    if (!p)
        return;
    if (take_bit(&p->window, PW_INVENTORY))
        send_all_inventory(Ind);
    if (take_bit(&p->window, PW_EQUIPMENT))
        send_all_equipment(Ind);
    p->window &= ~PW_CLEARED_ONLY;
    // Bits no step acts on would make the window step run on every pass for
    // ever; nothing will ever clear them, so they go here.
    p->window &= PW_INVENTORY | PW_EQUIPMENT;
}

// Going up, a value below 18 gains 1 and others 10: two steps from 17 give 18, then 28. Going
// down, 28 falls to 18, 19 to 27 also land on 18, and 3 is the floor. The two ways aren't inverse:
// 25 goes down to 18 and from there up to 28.
int16_t step_stat_value(int value, int steps)
{
    if (steps > 0) {
        for (int i = 0; i < steps; i++)
            value += (value < 18) ? 1 : 10;
    } else if (steps < 0) {
        for (int i = 0; i < -steps; i++) {
            if (value > 27)
                value -= 10;
            else if (value > 18)
                value = 18;
            else if (value > 3)
                value--;
        }
    }
    return (int16_t)value;
}

// Values above 18 appear as 18/ and the excess: 23 gives 18/05, 118 gives 18/100, and from 238 on
// the excess is starred. These forms are six characters long, so the seven bytes copied include
// the terminator; buffer needs eight bytes.
void format_stat_text(int value, char *buffer)
{
    char tmp[32];
    if (value < 19) {
        std::snprintf(tmp, sizeof tmp, "    %2d", value);
    } else {
        int v = value - 18;
        if (v >= 220)
            std::snprintf(tmp, sizeof tmp, "18/%3s", "***");
        else if (v < 100)
            std::snprintf(tmp, sizeof tmp, " 18/%02d", v);
        else
            std::snprintf(tmp, sizeof tmp, "18/%03d", v);
    }
    // The stat cell holds seven characters.
    std::memcpy(buffer, tmp, 7);
    buffer[7] = '\0';
}

// Read with the wisdom index, which recompute_sanity holds to 0 to 37. 128 is the neutral value,
// found at 7 to 10: it leaves 5 points a level plus 5.
const int16_t sanity_table[38] = {
    123, 124, 125, 126, 126, 127, 127, 128, 128, 128, 128, 129, 129, 129, 130, 130, 130, 131, 131,
    132, 132, 133, 133, 134, 134, 135, 136, 136, 137, 138, 138, 139, 140, 140, 141, 142, 142, 143,
};
