#include "core/player_turn.h"

// The level change comes with the tick; until then nobody is moved.
void recall_player(int Ind, const char *message)
{
    (void)Ind;
    (void)message;
}

int find_ball_in_pack(const player_type *p_ptr)
{
    (void)p_ptr;
    return -1;
}
