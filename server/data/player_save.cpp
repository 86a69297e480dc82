#include "data/player_save.h"

// The writer comes with its own module; until then nothing is ever saved, and
// saying so lets every caller keep the character in memory.
bool save_player(int Ind)
{
    (void)Ind;
    return false;
}
