#include "player/player.h"

player_type *Players_real[MAX_PLAYERS];
int NumPlayers;
