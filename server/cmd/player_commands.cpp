#include "cmd/player_commands.h"

#include "player/player.h"
#include "world/world_tables.h"

// The commands come with their own modules; until then no blow is struck.
void attack_grid(int Ind, int y, int x)
{
    (void)Ind; (void)y; (void)x;
}

bool auto_refuel_light(int Ind)
{
    (void)Ind;
    return false;
}

