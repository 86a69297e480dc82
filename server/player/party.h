// Parties and iron teams: the table of 512 party slots kept with the server
// state, the sharing of kill experience among members, and the messages to a
// party. Slot 0 is "Neutral" and stands for no party; a slot is free while
// its members count is 0. The commands of the client that found, join and
// leave parties are in player/party_commands.h.
#pragma once

#include <cstdint>

constexpr int MAX_PARTIES = 512;

// One party slot.
struct party_record_type {
    char name[80];      // empty for a free slot; slot 0 holds "Neutral"
    char owner[20];     // the owning character's name
    int32_t members;    // 0 marks a free slot
    int32_t created;    // the turn the slot was founded, and again the turn it was disbanded
    uint8_t mode;       // PARTY_IRON_TEAM or PARTY_ORDINARY
};

constexpr uint8_t PARTY_ORDINARY = 0;
constexpr uint8_t PARTY_IRON_TEAM = 1;

extern party_record_type party_table[MAX_PARTIES];

// The name of slot 0.
extern const char *const NEUTRAL_PARTY_NAME;

// Whether party is a slot from 1 to 511 that has members.
bool party_has_members(int party);

// Whether party is not 0 and is the `party` of the character at Ind.
bool is_party_member(int Ind, int party);

// The first slot from 1 to 511 named exactly `name`; -1 when none.
int find_party_by_name(const char *name);

// Formats the text (at most 1,023 bytes) and tells every player in play with
// a connection whose party is `party`; party 0 reaches nobody.
void party_broadcast(int party, const char *fmt, ...);
// The same, skipping every member who ignores the player at sender.
void party_broadcast_unignored(int sender, int party, const char *fmt, ...);

// Frees the slot (1 to 511): releases the party's houses and its notes,
// takes every member in play out of it (their id-table entries too, and
// those of absent members, so that no absent member comes back into a slot
// founded anew), drops every hostility towards it held by players in play,
// and stamps the slot with the current turn. Nothing for slot 0 or a number
// outside the table.
void disband_party(int party);

// The administrators' consistency check: disbands, telling the player at
// Ind, every party whose owner is gone from the id table ("Lost party") or
// belongs to another party ("Disowned party").
void check_party_owners(int Ind);

// Shares the experience of a kill made by the player at killer among the
// members of party on his level, as the killing blow calls it in place of
// awarding the killer alone. amount is the kill's experience before the
// division by a level, race_exp the race record's experience value, and
// monster_level the slain monster's level. Nothing when the killer is not in
// play or party is not a slot with members.
void share_party_experience(int killer, int party, int64_t amount, int64_t race_exp,
                            int monster_level);
