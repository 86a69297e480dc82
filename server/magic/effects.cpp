#include "magic/effects.h"

// The effects come with the magic modules; until then nothing is hurt or moved.
void take_hit(int Ind, int damage, const char *killer, int Ind_attacker)
{
    (void)Ind; (void)damage; (void)killer; (void)Ind_attacker;
}

void take_xp_hit(int Ind, int32_t amount, const char *killer, bool permanent, bool may_kill)
{
    (void)Ind; (void)amount; (void)killer; (void)permanent; (void)may_kill;
}

void teleport_player(int Ind, int distance)
{
    (void)Ind;
    (void)distance;
}

void teleport_player_force(int Ind, int distance)
{
    (void)Ind;
    (void)distance;
}
