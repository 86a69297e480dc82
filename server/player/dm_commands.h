// The dungeon master's building operations.
#pragma once

#include <cstdint>

void dm_level_command(int Ind, const char *text);
void build_feature_here(int Ind, const char *text);
void dm_summon_command(int Ind, const char *text);
void dm_place_vault(int Ind, const char *text);
void dm_player_command(int Ind, const char *text);

// Jails the character at Ind for time turns (the reason goes into the news);
// when he is in jail already his time grows. 1 when jailed or his time grew,
// else 0.
int imprison(int Ind, int time, const char *reason);
