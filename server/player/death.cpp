#include "player/death.h"

// Placeholder: resurrection is not built; the ghost stays a ghost.
void resurrect_player(int Ind, int power)
{
    (void)Ind;
    (void)power;
}
