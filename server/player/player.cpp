#include "player/player.h"

player_type *Players_real[MAX_PLAYERS];
int NumPlayers;

// The class table comes with the player module; until then every class is
// drawn white.
uint8_t class_color(int pclass)
{
    (void)pclass;
    return 1;
}
