/*
 * Holds the party slots and carries out what concerns a whole party: messages to its members, its
 * dissolution, the check of its owner and the split of a kill's experience. Membership lives both
 * in the characters in play and in the id table, so dissolving a party clears the two together.
 * The owner check reads the id table, which also knows absent characters, and ends a party without
 * a proper owner through the same dissolution.
 */
#include "player/party.h"

#include "core/enter_game.h"
#include "core/format.h"
#include "core/message.h"
#include "core/server_packets.h"
#include "core/tick.h"
#include "data/config.h"
#include "player/experience.h"
#include "player/hostility.h"
#include "player/id_table.h"
#include "player/death.h"
#include "player/player.h"
#include "world/worldpos.h"

#include <cstdarg>
#include <cstring>

party_record_type party_table[MAX_PARTIES];

const char *const NEUTRAL_PARTY_NAME = "Neutral";

constexpr int BROADCAST_SIZE = 1024;

bool party_has_members(int party)
{
    return party > 0 && party < MAX_PARTIES && party_table[party].members > 0;
}

bool is_party_member(int Ind, int party)
{
    player_type *p = player_at_index(Ind);
    return p && party != 0 && p->party == party;
}

// A freed slot has an empty name, so an empty `name` would match one; found_party_of_mode turns it
// away before it searches.
int find_party_by_name(const char *name)
{
    if (!name)
        return -1;
    for (int i = 1; i < MAX_PARTIES; i++)
        if (std::strcmp(party_table[i].name, name) == 0)
            return i;
    return -1;
}

// A party's message and who sent it (0 for the game itself).
struct party_message {
    int sender, party;
};

static void tell_party(int sender, int party, const char *text)
{
    if (party <= 0)
        return;
    party_message m = {sender, party};
    msg_print_players(
        text,
        [](int i, const player_type *q, const void *arg) {
            const party_message *m = (const party_message *)arg;
            return q->party == m->party && !(m->sender > 0 && ignores_player(i, m->sender));
        },
        &m);
}

void party_broadcast(int party, const char *fmt, ...)
{
    char buf[BROADCAST_SIZE];
    va_list ap;
    va_start(ap, fmt);
    format_args(buf, sizeof buf, fmt, ap);
    va_end(ap);
    tell_party(0, party, buf);
}

void party_broadcast_unignored(int sender, int party, const char *fmt, ...)
{
    char buf[BROADCAST_SIZE];
    va_list ap;
    va_start(ap, fmt);
    format_args(buf, sizeof buf, fmt, ap);
    va_end(ap);
    tell_party(sender, party, buf);
}

// Every id-table entry that names the party is taken out of it: members in
// play and absent ones alike.
static void clear_party_in_id_table(int party)
{
    for (hash_entry *head : player_id_buckets)
        for (hash_entry *e = head; e; e = e->next)
            if (e->party == party)
                e->party = 0;
}

void disband_party(int party)
{
    if (party <= 0 || party >= MAX_PARTIES)
        return;
    party_record_type *rec = &party_table[party];
    bool iron = rec->mode == PARTY_IRON_TEAM;

    release_owned_houses(party, 2);
    // Notes are tied to the party by its name, so they are matched before the name is emptied at
    // the end.
    for (group_note_type &n : party_notes)
        if (n.name[0] && std::strcmp(n.name, rec->name) == 0)
            n.name[0] = n.text[0] = '\0';
    rec->members = 0;

    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = player_at_index(i);
        if (!q || q->party != party)
            continue;
        q->party = 0;
        msg_print(i, iron ? "\xffyYour iron team has been disbanded."
                          : "\xffyYour party has been disbanded.");
        send_party_info(i);
    }
    clear_party_in_id_table(party);
    // The number may be founded again for somebody else: nobody in play keeps
    // counting its next members as enemies or as ignored.
    forget_party_nodes(party);

    // choose_party_slot measures a free slot's age from this stamp: a slot disbanded now has age 0
    // and can't be founded again in this turn.
    rec->created = turn;
    rec->name[0] = '\0';
}

void check_party_owners(int Ind)
{
    for (int i = 1; i < MAX_PARTIES; i++) {
        party_record_type *rec = &party_table[i];
        if (rec->members <= 0)
            continue;
        const hash_entry *owner = nullptr;
        for (hash_entry *head : player_id_buckets) {
            for (hash_entry *e = head; e && !owner; e = e->next)
                if (e->name && std::strcmp(e->name, rec->owner) == 0)
                    owner = e;
            if (owner)
                break;
        }
        // An entry with id 0 counts as a lost owner. disband_party empties the name, so the
        // message goes out first.
        if (!owner || owner->id == 0) {
            msg_print_formatted(Ind, "Lost party %s (%s)", rec->name, rec->owner);
            disband_party(i);
        } else if (owner->party != i) {
            msg_print_formatted(Ind, "Disowned party %s (%s)", rec->name, rec->owner);
            disband_party(i);
        }
    }
}

// The depth from which a level earns its full share, in integer division: level 20 gives 375 / 25
// = 15, level 30 gives 650 / 26 = 25, level 50 gives 100. The level limits keep the divisors at 16
// and 7 or more.
int full_share_depth(int lev)
{
    if (lev < 20)
        return 0;
    if (lev < 30)
        return 375 / (45 - lev);
    if (lev < 50)
        return 650 / (56 - lev);
    return 2 * lev;
}

// No share needs more than this; it keeps every product below in range.
constexpr int64_t MAX_SHARE = (int64_t)1 << 40;

void share_party_experience(int killer, int party, int64_t amount, int64_t race_exp,
                            int monster_level)
{
    player_type *k = player_at_index(killer);
    if (!k || !party_has_members(party))
        return;
    const party_record_type *rec = &party_table[party];

    if (rec->mode == PARTY_IRON_TEAM) {
        int present = 0;
        for (int i = 1; i <= NumPlayers; i++) {
            player_type *q = player_at_index(i);
            if (q && q->conn != -1 && q->party == party && q->wpos == k->wpos)
                present++;
        }
        // One member absent, elsewhere or without a connection ends the whole award, the killer's
        // part included.
        if (present != rec->members)
            return;
    }

    int eligible[MAX_PLAYERS];
    int count = 0;
    int64_t level_sum = 0;
    for (int i = 1; i <= NumPlayers && count < MAX_PLAYERS; i++) {
        player_type *q = player_at_index(i);
        if (!q || (q->conn == -1 && i != killer) || q->party != party || !(q->wpos == k->wpos))
            continue;
        // Members must be within 7 levels of the killer, winners within 11: for a killer of level
        // 30 that is 23 to 37, or 19 to 41.
        int window = q->total_winner ? 11 : 7;
        int diff = q->lev - k->lev;
        if (diff > window || diff < -window)
            continue;
        eligible[count++] = i;
        level_sum += q->lev;
    }
    if (count == 0)
        return;
    int64_t average = level_sum / count;
    // A negative boost could make the divisor below zero or negative.
    int64_t boost = cfg.party_xp_boost > 0 ? cfg.party_xp_boost : 0;

    for (int n = 0; n < count; n++) {
        int i = eligible[n];
        player_type *m = player_at_index(i);
        // A ghost gets nothing, yet he has been counted in the average and in the divisor, so his
        // part goes to nobody.
        if (m->ghost)
            continue;
        int64_t lev = m->lev > 0 ? m->lev : 1;
        int64_t effective = average;
        // The party average is pulled to within 2 levels of the member's own: with an average of
        // 30, level 25 counts as 27 and level 35 as 33.
        if (effective > lev + 2)
            effective = lev + 2;
        if (effective < lev - 2)
            effective = lev - 2;

        int64_t share = amount < 0 ? 0 : amount > MAX_SHARE ? MAX_SHARE : amount;
        if (cfg.henc_strictness && !m->total_winner &&
            (monster_level - m->max_lev >= 9 || m->supported_by - m->max_lev >= 9))
            share = 0;
        int threshold = full_share_depth((int)lev);
        int depth = worldpos_depth(&m->wpos);
        // The divisor is at least 3 here. Level 30 needs depth 25, so at depth 15 the share
        // becomes 2 / 12 of itself, a sixth.
        if (depth < threshold)
            share = 2 * share / (threshold - depth + 2);
        int64_t race_cap = race_exp < 0 ? 0 : race_exp > MAX_SHARE ? MAX_SHARE : race_exp;
        if (share > 4 * race_cap * lev && share > 200 * lev)
            share = 4 * race_cap * lev;

        // Two members of level 20 with a share of 1000 get 1000 * 20 / (20 * 20 * 2) = 25 each; a
        // boost of 2 makes it 60000 / 1600 = 37.5. For a lone member the boost cancels out.
        int64_t numerator = share * (effective > 0 ? effective : 0) * (boost + 1);
        int64_t denominator = (average > 0 ? average : 1) * lev * (boost + count);
        int64_t whole = numerator / denominator;
        // The remainder is kept in 1/65536ths of a point: the half from 37.5 is 32768. Added to an
        // exp_frac of 40000 it gives 72768, which carries one point and leaves 7232.
        int64_t frac = (numerator % denominator) * 65536 / denominator;
        int64_t frac_sum = (int64_t)m->exp_frac + frac;
        if (frac_sum > 0xFFFF) {
            m->exp_frac = (uint16_t)(frac_sum & 0xFFFF);
            whole++;
        } else {
            m->exp_frac = (uint16_t)frac_sum;
        }
        award_experience(i, whole);
    }
}
