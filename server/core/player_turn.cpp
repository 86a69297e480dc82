#include "core/player_turn.h"

// The level change comes with the tick; until then nobody is moved.
void recall_player(int Ind, const char *message)
{
    (void)Ind;
    (void)message;
}
