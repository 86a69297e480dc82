/*
 * Checks a client's party command and, once nothing speaks against it, writes the party slot, the
 * character's `party` and his id-table entry together. Founding and renaming share one path that
 * differs by mode. Ownership is decided by comparing names, and it steers the rest: an owner who
 * founds again renames his party, and an owner who leaves or removes himself dissolves it through
 * disband_party. The member count is changed by hand at each join and removal, so it must move
 * with the `party` fields.
 */
#include "player/party_commands.h"

#include "core/chat.h"
#include "core/format.h"
#include "core/message.h"
#include "core/server_packets.h"
#include "core/tick.h"
#include "player/id_table.h"
#include "player/party.h"
#include "player/player.h"

#include <cstring>

// The range test comes first, so a `party` of 0 or beyond the table never reaches the index.
static bool owns_party(const player_type *p)
{
    return p->party > 0 && p->party < MAX_PARTIES &&
           std::strcmp(party_table[p->party].owner, p->name) == 0;
}

// Keeps the character, his id-table entry and his client in step. The slot's member count is left
// to the caller.
static void set_party(int Ind, player_type *p, int party)
{
    p->party = (uint16_t)party;
    refresh_player_id_entry(p->id, PLAYER_ID_PARTY, party);
    send_party_info(Ind);
}

// The free slot taken longest ago, never one freed in this very turn; the
// stamps are compared by their distance from the current turn, so the choice
// survives the turn counter wrapping. -1 when none.
static int choose_party_slot()
{
    int best = -1;
    uint32_t best_age = 0;
    for (int i = 1; i < MAX_PARTIES; i++) {
        if (party_table[i].members != 0)
            continue;
        // Unsigned subtraction spans the wrap: turn 5 with a stamp of -16 gives an age of 21. On
        // equal ages the lower slot stays.
        uint32_t age = (uint32_t)turn - (uint32_t)party_table[i].created;
        if (age > best_age) {
            best = i;
            best_age = age;
        }
    }
    return best;
}

static int found_party_of_mode(int Ind, const char *name, uint8_t mode)
{
    player_type *p = player_at_index(Ind);
    if (!p || !name)
        return 0;
    bool iron = mode == PARTY_IRON_TEAM;
    // Tested before the rename branch, so an owner with experience can't rename his iron team
    // either.
    if (iron && p->max_exp > 0) {
        msg_print(Ind, "\xffyOnly newly created characters without experience can create an iron team.");
        return 0;
    }
    // An empty name is no name: it would also make the slot look free.
    if (!name[0] || std::strcmp(name, NEUTRAL_PARTY_NAME) == 0) {
        msg_print(Ind, "\xffyThat's not a legal party name.");
        return 0;
    }
    // The owner's present party is searched too, so renaming it to its own name is refused.
    if (find_party_by_name(name) >= 0) {
        msg_print(Ind, "\xffyA party by that name already exists.");
        return 0;
    }
    if (owns_party(p)) {
        party_record_type *rec = &party_table[p->party];
        if (rec->mode != mode) {
            msg_print(Ind, iron ? "\xffyYour party isn't an Iron Team. Choose '1) Create a party' instead."
                                : "\xffyYour party is an Iron Team. Choose '2) Create an Iron Team' instead.");
            return 0;
        }
        format_to_buffer(rec->name, sizeof rec->name, "%s", name);
        party_broadcast(p->party, iron ? "\xffGYour iron team is now called '%s'."
                                       : "\xffGYour party is now called '%s'.",
                        rec->name);
        send_party_info(Ind);
        return 1;
    }
    if (p->party != 0) {
        msg_print(Ind, "\xffyYou already belong to a party!");
        return 0;
    }
    int slot = choose_party_slot();
    if (slot < 0) {
        msg_print(Ind, "\xffyThere aren't enough party slots!");
        return 0;
    }
    // The record is filled before set_party ties the founder to it and sends his client the party.
    party_record_type *rec = &party_table[slot];
    format_to_buffer(rec->name, sizeof rec->name, "%s", name);
    format_to_buffer(rec->owner, sizeof rec->owner, "%s", p->name);
    rec->mode = mode;
    rec->members = 1;
    rec->created = turn;
    set_party(Ind, p, slot);
    return 1;
}

int found_party(int Ind, const char *name)
{
    return found_party_of_mode(Ind, name, PARTY_ORDINARY);
}

int found_iron_team(int Ind, const char *name)
{
    return found_party_of_mode(Ind, name, PARTY_IRON_TEAM);
}

int enlist_party_member(int Ind, const char *name)
{
    player_type *p = player_at_index(Ind);
    if (!p || !name)
        return 0;
    // Belonging to the party is enough to add someone; ownership isn't asked for.
    if (!party_has_members(p->party)) {
        msg_print(Ind, "\xffyYou don't belong to a party.");
        return 0;
    }
    int t = match_player_or_party_name(Ind, name, false);
    player_type *q = t > 0 ? player_at_index(t) : nullptr;
    if (!q)
        return 0;
    int party = p->party;
    party_record_type *rec = &party_table[party];
    if (q->party != 0) {
        msg_print(Ind, "\xffyThat player is already in a party.");
        return 0;
    }
    if ((p->mode & MODE_EVERLASTING) != (q->mode & MODE_EVERLASTING)) {
        msg_print(Ind, "\xffyEverlasting characters and other characters can't be in the same party.");
        return 0;
    }
    bool iron = rec->mode == PARTY_IRON_TEAM;
    if (iron && q->max_exp > 0) {
        msg_print(t, "\xffyOnly newly created characters without experience can join an iron team.");
        return 0;
    }
    // Sent before the newcomer's `party` is set, so it reaches the old members only; he gets his
    // own message below.
    party_broadcast(party, "\xffy%s has been added to party %s.", q->name, rec->name);
    rec->members++;
    msg_print_formatted(t, iron ? "\xffyYou've been added to iron team '%s'."
                                : "\xffyYou've been added to party '%s'.",
                        rec->name);
    set_party(t, q, party);
    return 1;
}

// Takes the member out of his party (not its owner: that disbands it).
static void remove_member(int Ind, player_type *q, const char *other_text)
{
    // Number and mode are noted first. Clearing `party` before the broadcast keeps the text for
    // the others from reaching the one removed. other_text needs two %s, for the name and for the
    // kind of group.
    int party = q->party;
    party_record_type *rec = &party_table[party];
    bool iron = rec->mode == PARTY_IRON_TEAM;
    if (rec->members > 0)
        rec->members--;
    q->party = 0;
    refresh_player_id_entry(q->id, PLAYER_ID_PARTY, 0);
    msg_print(Ind, iron ? "\xffyYou have been removed from your iron team."
                        : "\xffyYou have been removed from your party.");
    party_broadcast(party, other_text, q->name, iron ? "iron team" : "party");
    send_party_info(Ind);
}

int expel_party_member(int Ind, const char *name)
{
    player_type *p = player_at_index(Ind);
    if (!p || !name)
        return 0;
    bool owner = owns_party(p);
    if (!owner && !is_admin(p)) {
        msg_print(Ind, "\xffyYou must be the owner to delete someone.");
        return 0;
    }
    int t = match_player_or_party_name(Ind, name, false);
    player_type *q = t > 0 ? player_at_index(t) : nullptr;
    if (!q)
        return 0;
    // An owner acts on his own party; an administrator who owns none acts on the party of the one
    // named.
    int party = owner ? p->party : q->party;
    if (party == 0 || q->party != party) {
        msg_print(Ind, "\xffyYou can only delete party members.");
        return 0;
    }
    // Naming oneself dissolves the party, for an owner as for an administrator who is a member.
    if (t == Ind) {
        disband_party(party);
        return 1;
    }
    remove_member(t, q, "\xffy%s has been removed from the %s.");
    return 1;
}

void leave_party(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (p->party == 0) {
        msg_print(Ind, "\xffyYou don't belong to a party.");
        return;
    }
    // Asked before remove_member: otherwise the slot would live on with its owner outside, a state
    // check_party_owners dissolves as disowned.
    if (owns_party(p)) {
        disband_party(p->party);
        return;
    }
    remove_member(Ind, p, "\xffy%s has left the %s.");
}
