#include "magic/teleport.h"

// Placeholder: teleportation is not built; nobody moves.
void teleport_player(int Ind, int distance)
{
    (void)Ind;
    (void)distance;
}

// Placeholder: teleportation is not built; nobody moves.
void teleport_player_force(int Ind, int distance)
{
    (void)Ind;
    (void)distance;
}
