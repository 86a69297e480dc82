/*
 * Takes hit points from a monster and carries through what follows, for blows from players and
 * from other monsters. A monster lives on at exactly 0 hit points and dies below that; a survivor
 * goes through the fright roll instead. A player's kill runs in a fixed order: experience is
 * worked out and paid to the party or the lone killer, a soul may be drained, the death handling
 * follows, the quest is counted, and the record is erased last because the earlier steps read it.
 * A kill between monsters takes a shorter path that pays the attacker and spares uniques.
 */
#include "player/monster_damage.h"

#include "core/message.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "magic/effects.h"
#include "monster/monster.h"
#include "monster/monster_make.h"
#include "monster/monster_race.h"
#include "player/experience.h"
#include "player/kill_quest.h"
#include "player/monster_death.h"
#include "player/party.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "player/target.h"
#include "world/level_util.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstdint>
#include <cstring>

// Races whose symbol is one of these give no pain to draw from.
static const char PAINLESS_SYMBOLS[] = "AEgv";
// Races whose symbol is one of these are destroyed rather than slain.
static const char DESTROYED_SYMBOLS[] = "Evg";
// Kill counters of a race stop here.
constexpr uint16_t KILL_COUNT_MAX = 32767;

static bool symbol_in(uint8_t c, const char *set)
{
    // The test for 0 comes first because strchr also finds the terminating null, so an empty
    // symbol would match any set.
    return c && std::strchr(set, (char)c) != nullptr;
}

// The fright that follows a hit the monster survived.
static void monster_fear_response(monster_type *m, const monster_race_type *r, int dam, bool *fear)
{
    // A monster already afraid loses 1 to dam turns of fright: with 10 turns left, a hit of 6
    // leaves 4 to 9. A roll that uses up the rest ends the fright. A hit of 0 skips this and
    // changes nothing.
    if (m->fear > 0 && dam > 0) {
        int k = rand_int(dam);
        if (m->fear > k + 1) {
            m->fear = (uint8_t)(m->fear - (k + 1));
        } else {
            m->fear = 0;
            *fear = false;
        }
        return;
    }
    if (m->fear > 0 || (r->flags3 & RF3_NO_FEAR))
        return;
    // A monster without a maximum has no share of health left to fear for.
    if (m->max_hp <= 0)
        return;
    int32_t pct = (int32_t)(100LL * m->hp / m->max_hp);
    // The hit has already been taken off, so dam is compared with what is left: 30 damage to a
    // monster with 50 leaves 20, which counts as a heavy hit and frightens 80 times in 100.
    bool afraid = (pct <= 10 && rand_int(10) < pct) || (dam >= m->hp && rand_int(100) < 80);
    if (!afraid)
        return;
    *fear = true;
    int k = rand_int(10);
    // A heavy hit that leaves more than 7 percent gives 21 to 30 turns. Otherwise a worse wound
    // means a longer fright, 36 to 45 turns at 4 percent. The second formula is reached at 10
    // percent or less, so 11 - pct stays positive.
    int32_t turns = (dam >= m->hp && pct > 7) ? k + 21 : k + 1 + 5 * (11 - pct);
    m->fear = (uint8_t)(turns > 255 ? 255 : turns);
}

// The share of a reward a monster lets go of: 100 - clone, never below 0.
static int64_t kept_share(const monster_type *m)
{
    return m->clone >= 100 ? 0 : 100 - (int64_t)m->clone;
}

// The dungeon-kind flags of the tower or dungeon at wpos, when both the
// stack and its kind row exist.
static bool stack_kind_flags(const worldpos *wpos, uint32_t *flags1, uint32_t *flags2)
{
    level_stack_type *stack = find_level_stack(wpos);
    if (!stack || !d_info || !d_head || stack->kind >= d_head->max_records)
        return false;
    *flags1 = d_info[stack->kind].flags1;
    *flags2 = d_info[stack->kind].flags2;
    return true;
}

// The experience of a kill raised by the floor and the dungeon kind.
static int64_t bonus_experience(const player_type *p, int64_t e)
{
    if (p->wpos.wz == 0)
        return e;
    // Bonuses within one group add up, but the floor factor and the kind factor multiply: with
    // LF_FORGET and DF1_FORCE_DOWN, 1000 becomes 1150 and then 1265.
    int64_t f = 100;
    if (stack_floor_type *floor = find_stack_floor(&p->wpos)) {
        f = (floor->flags & LF_NO_MAGIC) ? 115 : 100;
        if (floor->flags & LF_FORGET) f += 15;
        if (floor->flags & LF_NO_MAGIC_MAP) f += 5;
        if (floor->flags & LF_NO_DESTROY) f += 5;
        if (floor->flags & LF_NO_GENO) f += 5;
    }
    e = e * f / 100;

    uint32_t flags1 = 0, flags2 = 0;
    f = 100;
    if (stack_kind_flags(&p->wpos, &flags1, &flags2)) {
        f = (flags1 & DF1_NO_UP) ? 105 : 100;
        if (flags2 & DF2_NO_RECALL_DOWN) f += 5;
        if (flags1 & DF1_NO_RECALL) f += 10;
        if (flags1 & DF1_FORCE_DOWN) f += 10;
        if (flags2 & DF2_IRON) f += 15;
        if (flags2 & DF2_HELL) f += 10;
        if (flags2 & DF2_NO_DEATH) f -= 50;
    }
    return e * f / 100;
}

// The death messages to the killer and the players near him.
static void tell_kill(int Ind, const player_type *p, int m_idx, const monster_race_type *r,
                      int dam, const char *note)
{
    char name[MONSTER_DESC_SIZE];
    describe_monster(Ind, name, m_idx, 0);
    play_sound(Ind, SOUND_KILL);
    if (note) {
        msg_print_formatted_near(Ind, "\xffy%^s%s from \xffg%d \xffydamage.", name, note, dam);
        msg_print_formatted(Ind, "\xffy%^s%s from \xffg%d \xffydamage.", name, note, dam);
        return;
    }
    const char *near_text, *own_text;
    if (!p->mon_vis[m_idx]) {
        near_text = "\xffy%s has been killed from \xffg%d \xffydamage by %s.";
        own_text = "\xffyYou have killed %s.";
    } else if ((r->flags3 & (RF3_DEMON | RF3_UNDEAD)) || (r->flags2 & RF2_STUPID) ||
               symbol_in(r->d_char, DESTROYED_SYMBOLS)) {
        near_text = "\xffy%s has been destroyed from \xffg%d \xffydamage by %s.";
        own_text = "\xffyYou have destroyed %s.";
    } else {
        near_text = "\xffy%s has been slain from \xffg%d \xffydamage by %s.";
        own_text = "\xffyYou have slain %s.";
    }
    msg_print_formatted_near(Ind, near_text, name, dam, p->name);
    msg_print_formatted(Ind, own_text, name);
}

// The killer earns the experience of the kill alone.
static void earn_alone(int Ind, player_type *p, const monster_type *m, const monster_race_type *r,
                       int64_t e)
{
    // A helper nine or more levels above the killer's best level voids the experience: at max_lev
    // 20 a henc of 28 still pays, 29 does not. monster_kill_shadowed draws the same line for loot.
    if (cfg.henc_strictness && !p->total_winner &&
        (m->henc - p->max_lev >= 9 || p->supported_by - p->max_lev >= 9))
        e = 0;
    int bar = full_share_depth(p->lev);
    int depth = worldpos_depth(&p->wpos);
    // Too shallow a depth for the player's level shrinks the reward: with bar 10 and depth 4 it is
    // 2/8 of e, one level short it is 2/3.
    if (bar && depth < bar)
        e = 2 * e / (bar - depth + 2);
    int64_t lev = p->lev > 0 ? p->lev : 1;
    int64_t gain = e / lev;
    int64_t race_cap = 4 * (int64_t)r->mexp;
    if (gain > 200 && gain > race_cap)
        gain = race_cap;
    // The remainder of the division is kept in 65536ths of a point. For e = 25 at level 10 the
    // gain is 2 and the remainder 32768; with 40000 saved from before, the sum 72768 yields one
    // more point and saves 7232.
    int64_t frac = (e % lev) * 65536 / lev + p->exp_frac;
    p->exp_frac = (uint16_t)(frac & 0xFFFF);
    if (frac > 0xFFFF)
        gain++;
    gain = gain * kept_share(m) / 100;
    if (gain)
        award_experience(Ind, gain);
}

// The soul drain of a Necromancer at a kill.
static void drain_dying_soul(int Ind, player_type *p, const monster_type *m,
                             const monster_race_type *r, int m_idx)
{
    if (player_skill_level(p, SKILL_NECROMANCY) < 1 || (r->flags3 & (RF3_UNDEAD | RF3_NONLIVING)) ||
        !is_valid_target(Ind, m_idx) || p->ghost)
        return;
    int32_t s = player_skill_scaled(p, SKILL_NECROMANCY, 100);
    if (s > m->level)
        s = m->level;
    // Healing climbs steeply from 30 on: 20 gives 20, 29 gives 42, 30 gives 50 and 40 gives 350.
    int32_t h = s >= 30 ? 30 * s - 850 : s >= 20 ? s * s / 20 : s;
    if (h < 1)
        h = 1;
    int32_t mana = s >= 60   ? 20 * s - 1100
                   : s >= 40 ? 4 * s - 140
                   : s >= 30 ? s - 23
                   : s >= 20 ? (s - 20) / 2 + 2
                             : s / 10;
    if (mana == 0 && rand_int(100) < 25)
        mana = 1;
    if (p->chp >= p->mhp && p->csp >= p->msp)
        return;
    msg_print(Ind, "You absorb the energy of the dying soul.");
    hp_player_quiet(Ind, h);
    // Summed in 32 bits and capped before the cast, so a large gain cannot wrap around.
    int32_t sp = (int32_t)p->csp + mana;
    p->csp = (int16_t)(sp > p->msp ? p->msp : sp);
    p->redraw |= PR_MANA;
}

// The Traumaturgist draws mana from the pain of a hit.
static void drain_pain(int Ind, player_type *p, const monster_type *m, const monster_race_type *r,
                       int m_idx, int dam)
{
    if (!dam || player_skill_level(p, SKILL_TRAUMATURGY) < 1 || !is_valid_target(Ind, m_idx) ||
        (r->flags3 & (RF3_UNDEAD | RF3_NONLIVING)) || symbol_in(r->d_char, PAINLESS_SYMBOLS))
        return;
    // The gain is the least of the scaled skill, a twentieth of the damage and the monster's hit
    // points before this hit, which the caller has not taken off yet.
    int32_t gain = player_skill_scaled(p, SKILL_TRAUMATURGY, 20);
    if (gain > dam / 20)
        gain = dam / 20;
    if (gain > m->hp)
        gain = m->hp;
    // Hits too small for a whole point pay by chance, 5 percent for each point of damage: 7 damage
    // gives 1 mana 35 times in 100.
    if (gain <= 0) {
        if (rand_int(100) >= 5 * (int64_t)dam)
            return;
        gain = 1;
    }
    if (p->csp >= p->msp)
        return;
    msg_print(Ind, "You draw energy from the pain of your opponent.");
    int32_t sp = (int32_t)p->csp + gain;
    p->csp = (int16_t)(sp > p->msp ? p->msp : sp);
    p->redraw |= PR_MANA;
}

// Counts the kill towards the player's kill quest.
static void count_quest_kill(int Ind, player_type *p, int r_idx, int clone)
{
    // Clones do not count, and neither does a unique the player has killed before, as the caller
    // has set its clone value to 90 by now.
    if (clone || !p->quest_id)
        return;
    for (const kill_quest_type &q : kill_quest_table) {
        if (q.quest_id != p->quest_id)
            continue;
        if (q.race != r_idx)
            return;
        p->quest_num--;
        if (p->quest_num <= 0)
            complete_kill_quest(Ind);
        else
            msg_print_formatted(Ind, "%d more to go!", p->quest_num);
        return;
    }
}

bool hurt_monster_by_player(int Ind, int m_idx, int dam, bool *fear, const char *note)
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx || !fear)
        return false;
    monster_type *m = &monster_list[m_idx];
    const monster_race_type *r = monster_race_of(m);
    uint8_t old_suppress = suppress_messages;

    refresh_monster_health(m_idx);
    // henc rises to the best level of a player who hurts the monster, for the later comparison
    // with the killer's own. Hits in the configured town leave it alone.
    if (!(m->wpos.wz == 0 && m->wpos.wx == cfg.town_x && m->wpos.wy == cfg.town_y) &&
        m->henc < p->max_lev)
        m->henc = p->max_lev;

    // Has to run before the hit points are taken off. Monsters that cannot die still yield mana
    // and record henc, but the return below leaves them asleep and unhurt.
    drain_pain(Ind, p, m, r, m_idx, dam);
    if (r->flags7 & RF7_NO_DEATH)
        return false;

    m->sleep = 0;
    m->hp -= dam;
    if (m->hp >= 0) {
        monster_fear_response(m, r, dam, fear);
        return false;
    }

    // A level 0 monster is worth mexp itself, since the product would be 0.
    int64_t e = m->level ? (int64_t)m->level * r->mexp : (int64_t)r->mexp;
    suppress_messages = 0;
    e = bonus_experience(p, e);
    tell_kill(Ind, p, m_idx, r, dam, note);

    // A repeated unique kill keeps a tenth of its experience and gets no loot, because
    // handle_monster_slain stops at clones. This must precede that call, where a first kill raises
    // r_killed.
    if ((r->flags1 & RF1_UNIQUE) && p->r_killed[m->r_idx])
        m->clone = 90;
    if (p->wpos.wz != 0) {
        level_stack_type *stack = find_level_stack(&p->wpos);
        if (stack && stack->kind == DUNGEON_KIND_WINNERS) {
            int64_t share = 100 - 2 * (int64_t)p->wpos.wz;
            e = e * (share > 0 ? share : 0) / 100;
        }
    }

    if (p->party && !p->ghost)
        share_party_experience(Ind, p->party, e * kept_share(m) / 100, r->mexp, m->henc);
    else
        earn_alone(Ind, p, m, r, e);

    drain_dying_soul(Ind, p, m, r, m_idx);
    // Copied now because the death handling may empty the record, and the quest count still needs
    // both values.
    int r_idx = m->r_idx, clone = m->clone;
    handle_monster_slain(Ind, m_idx);
    // The death handling may have moved the player (a set piece); the record
    // stays at its index for the rest of the kill.
    p = player_at_index(Ind);
    if (p)
        count_quest_kill(Ind, p, r_idx, clone);
    *fear = false;
    suppress_messages = old_suppress;
    // A special death may have taken the body already.
    if (!m->r_idx)
        return true;

    drop_monster_objects(m);
    if (!m->own_race && m->r_idx > 0 && m->r_idx < MAX_R_IDX && r_info &&
        ((p && p->mon_vis[m_idx]) || (r->flags1 & RF1_UNIQUE))) {
        monster_race_type *base = &r_info[m->r_idx];
        if (base->slain_by_players < KILL_COUNT_MAX) base->slain_by_players++;
        if (base->slain_total < KILL_COUNT_MAX) base->slain_total++;
    }
    erase_monster(m_idx, false);
    return true;
}

bool hurt_monster_by_monster(int attacker_idx, int victim_idx, int dam, bool *fear)
{
    if (attacker_idx <= 0 || attacker_idx >= MAX_M_IDX || victim_idx <= 0 ||
        victim_idx >= MAX_M_IDX || !monster_list[victim_idx].r_idx || !fear)
        return false;
    monster_type *attacker = &monster_list[attacker_idx];
    monster_type *m = &monster_list[victim_idx];
    const monster_race_type *r = monster_race_of(m);
    bool unique = r->flags1 & RF1_UNIQUE;

    refresh_monster_health(victim_idx);
    m->sleep = 0;
    m->hp -= dam;
    // Another monster cannot kill a unique: 5 hit points less 10 would be -5 and becomes 1, so the
    // survivor's path is taken.
    if (unique && m->hp < 1)
        m->hp = 1;
    if (m->hp >= 0) {
        monster_fear_response(m, r, dam, fear);
        return false;
    }

    if (attacker->r_idx && attacker->level > 0) {
        // The reward shrinks with the attacker's level: a level 20 victim with mexp 30 gives a
        // level 10 attacker 60. It is worked out in 64 bits and limited before the cast.
        int64_t e = (int64_t)m->level * r->mexp / attacker->level;
        e = e * kept_share(m) / 100;
        if (e > INT32_MAX)
            e = INT32_MAX;
        if (e > 0 && !m->own_race && !m->owner)
            give_monster_exp(attacker_idx, (int32_t)e);
    }
    // The drop comes before the erasure because it reads the victim's race and position.
    if (!m->clone)
        drop_monster_loot(0, attacker_idx, victim_idx);
    erase_monster(victim_idx, true);
    *fear = false;
    return true;
}
