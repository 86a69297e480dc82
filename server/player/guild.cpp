#include "player/guild.h"

guild_record_type guild_table[MAX_GUILDS];


void found_guild(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

void enlist_guild_member(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

void expel_guild_member(int Ind, const char *name)
{
    (void)Ind;
    (void)name;
}

void leave_guild(int Ind)
{
    (void)Ind;
}

bool charge_guild_hall_build(int Ind)
{
    (void)Ind;
    return false;
}
