#include "cmd/player_commands.h"

#include "player/player.h"
#include "world/world_tables.h"

// Placeholder: refuelling the light from the pack is not built; nothing is refuelled.
bool auto_refuel_light(int Ind)
{
    (void)Ind;
    return false;
}

