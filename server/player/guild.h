// Guilds: the table of 32 guild slots kept with the server state, and the
// guild commands of the client's guild packet (found, add, remove, leave).
// A guild is founded by a character of level 30 or more for 2,000,000 gold
// and is bound to a key (a guild-hall key whose pval is the guild number);
// every change of a character's guild is mirrored into his id-table entry.
// Every refusal is a message to the acting player and changes nothing.
#pragma once

#include <cstdint>

constexpr int MAX_GUILDS = 32;

// One guild slot; slot 0 stands for no guild and is never founded.
struct guild_record_type {
    char name[80];      // empty for a free slot
    int32_t master;     // character id of the master, 0 when leaderless
    int32_t members;    // 0 marks a free slot
    int32_t spare1;     // kept with the server state, no other use
    uint16_t spare2;    // kept with the server state, no other use
};

extern guild_record_type guild_table[MAX_GUILDS];

// What founding a guild asks of the founder.
constexpr int GUILD_FOUNDER_LEVEL = 30;
constexpr int32_t GUILD_PRICE = 2000000;

// 1 when a guild was founded, else 0. A dungeon master naming an existing
// guild is given a spare key of it instead (and 0).
int found_guild(int Ind, const char *name);
// 1 when the named player was added to the adder's guild, else 0.
int enlist_guild_member(int Ind, const char *name);
// 1 when a member left or was removed, else 0.
int expel_guild_member(int Ind, const char *name);
// The character leaves his guild; the last one out disbands it.
void leave_guild(int Ind);
// Frees the slot (1 to 31): its halls, its notes; everybody is told.
void disband_guild(int guild);

// Formats the text (at most 1,023 bytes) and tells every player in play with
// a connection whose guild is `guild` (for 0: everybody without a guild).
void guild_broadcast(int guild, const char *fmt, ...);

// The first slot from 0 to 31 named exactly `name`; -1 when none.
int find_guild_by_name(const char *name);

// The fee a guild master pays for each feature he builds in his hall.
constexpr int32_t GUILD_HALL_BUILD_FEE = 1000;
// Whether the player may build in the guild hall around him: the first house
// that holds him is his guild's, he is its master and has more than the fee.
// With charge the fee is taken (true only then).
bool charge_guild_hall_build(int Ind, bool charge);
