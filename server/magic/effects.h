// Effects on players that the game turn calls.
#pragma once

#include <cstdint>

void take_hit(int Ind, int damage, const char *killer, int Ind_attacker);
void take_xp_hit(int Ind, int32_t amount, const char *killer, bool permanent, bool may_kill);
void teleport_player(int Ind, int distance);
void teleport_player_force(int Ind, int distance);
