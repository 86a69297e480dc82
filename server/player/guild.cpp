#include "player/guild.h"

#include "core/message.h"
#include "player/player.h"

#include <cstdarg>
#include <cstdio>

guild_record_type guild_table[MAX_GUILDS];

void guild_broadcast(int guild, const char *fmt, ...)
{
    char text[1025];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    for (int i = 1; i <= NumPlayers; i++) {
        const player_type *q = player_at_index(i);
        if (q && q->conn != -1 && q->guild == guild)
            msg_print(i, text);
    }
}


// Placeholder: the guild commands are not built; no guild is founded.
void found_guild(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

// Placeholder: the guild commands are not built; nobody joins.
void enlist_guild_member(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

// Placeholder: the guild commands are not built; nobody is expelled.
void expel_guild_member(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

// Placeholder: the guild commands are not built; nobody leaves.
void leave_guild(int Ind)
{
    (void)Ind;
}

// Placeholder: the guild hall building is not built; nothing is charged and the answer is no.
bool charge_guild_hall_build(int Ind)
{
    (void)Ind;
    return false;
}
