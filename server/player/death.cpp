#include "player/death.h"

void resurrect_player(int Ind, int power)
{
    (void)Ind;
    (void)power;
}
