// Texts and small lookups about players and the world: the away switch, the
// dodge chance, the feeling of a level, the name of a position, the kind of a
// gold pile, a player by name and the report of a script intrusion.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

void toggle_afk(int Ind, const char *reason);
// The chance, 0 to 80, of dodging a monster of the given level.
int dodge_chance(int dodge_value, int level);
void show_dodge_chance(int Ind);
// True when something special was said about the level.
bool show_level_feeling(int Ind);
// Ind below 0 asks for names; 0 gives the depth in feet. The text lives in
// the shared format buffer.
const char *describe_worldpos(int Ind, const worldpos *wpos);
// The sval of a gold pile of that amount (1 to 18).
int gold_sval_for_amount(int32_t amount);
// The object kind of a gold pile of that amount.
int gold_kind_for_amount(int32_t amount);
// The connected player with that name, ignoring case; -1 when none.
int get_playerind(const char *name);
void lua_intrusion(int Ind, const char *text);
