#include "player/dm_commands.h"

// Placeholder: the dungeon master's level operations are not built; nothing changes.
void dm_level_command(int Ind, const char *text)
{
    (void)Ind;
    (void)text;
}

// Placeholder: the dungeon master's building is not built; nothing is built.
void build_feature_here(int Ind, const char *text)
{
    (void)Ind;
    (void)text;
}

// Placeholder: the dungeon master's summoning is not built; nothing is summoned.
void dm_summon_command(int Ind, const char *text)
{
    (void)Ind;
    (void)text;
}

// Placeholder: the dungeon master's vault placement is not built; nothing is placed.
void dm_place_vault(int Ind, const char *text)
{
    (void)Ind;
    (void)text;
}

// Placeholder: the dungeon master's player operations are not built; nothing changes.
void dm_player_command(int Ind, const char *text)
{
    (void)Ind;
    (void)text;
}

// Placeholder: the jail is not built; nobody is jailed and the caller learns so.
int imprison(int Ind, int time, const char *reason)
{
    (void)Ind, (void)time, (void)reason;
    return 0;
}
