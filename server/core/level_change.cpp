#include "core/level_change.h"

#include "player/player.h"

// The level change comes with its own module; until then the flag is left
// set, so the move happens once the module exists and nothing is lost.
void player_change_level(int Ind)
{
    (void)Ind;
}
