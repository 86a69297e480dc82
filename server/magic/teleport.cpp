#include "magic/teleport.h"

// Teleportation comes with the effects module; until then nobody moves.
void teleport_player_force(int Ind, int dis)
{
    (void)Ind;
    (void)dis;
}
