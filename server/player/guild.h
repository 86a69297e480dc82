// Guilds: the records the server state keeps, and the guild commands of the
// client.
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

void found_guild(int Ind, const char *name);
void enlist_guild_member(int Ind, const char *name);
void expel_guild_member(int Ind, const char *name);
void leave_guild(int Ind);
bool charge_guild_hall_build(int Ind);
// Tells every player in play of the guild (for 0: every player without one).
void guild_broadcast(int guild, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
