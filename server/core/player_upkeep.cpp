#include "core/player_upkeep.h"

// The upkeep comes with its own module; until then queued commands wait.
void player_upkeep(int Ind)
{
    (void)Ind;
}
