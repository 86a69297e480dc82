#include "player/guild.h"

guild_record_type guild_table[MAX_GUILDS];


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
