// The dungeon master's commands: shaping levels (dungeons, towers, towns,
// static levels), building features, summoning, vaults, the operations on
// players and accounts, and the jail.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// The level operations 'D' (add a dungeon or tower), 'R' (remove it), 'T'
// (make a town), 's' (static the level) and 'u' (unstatic it). 1 when
// handled, 0 for a non-administrator or an unknown variant.
int dm_level_command(int Ind, const char *text);
// 's' statics the administrator's own level, 'u' clears the given level.
// 1, or 0 for a non-administrator.
int unstatic_named_level(int Ind, const worldpos *wpos, const char *text);
// Builds the remembered feature (the text's first byte chooses it; 'T' as
// its second repeats the building at every step, 'F' stops it) on the
// player's grid. A guild master builds inside his hall only, for the fee.
// 1 when the grid changed, else 0.
int build_feature_here(int Ind, const char *text);
// A monster race by kind ('U' greater undead, 'u' lesser undead, 'o' orcs,
// 'd' by level, 's' by index, symbol or name) and text; 0 when none.
int pick_undead_or_orc_race(char kind, const char *text);
// Summons by the remembered or given command; 1, or 0 for a
// non-administrator.
int dm_summon_command(int Ind, const char *text);
// Jails the character at Ind for time turns (the reason goes into the news);
// when he is in jail already his time grows, off the surface it waits for
// the next jailing. 1 when jailed or his time grew, else 0.
int imprison(int Ind, int time, const char *reason);
// The player and account operations 'A', 'B', 'E', 'S', 'U', 'k', 'r'; 0.
int dm_player_command(int Ind, const char *text);
// Builds the vault plan chosen by "v#<byte>" or "vn<name part>" around the
// administrator. 1 when built (or for a text not beginning with 'v').
int dm_place_vault(int Ind, const char *text);
