// Guilds. Until built, no guild is founded, joined or left, and nobody but an
// administrator may build: charge_guild_hall_build charges nothing and says no.
#pragma once

#include <cstdint>

void found_guild(int Ind, const char *name);
void enlist_guild_member(int Ind, const char *name);
void expel_guild_member(int Ind, const char *name);
void leave_guild(int Ind);
bool charge_guild_hall_build(int Ind);
