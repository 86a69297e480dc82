#include "player/timed.h"

int set_invuln_short(int Ind, int v)
{
    (void)Ind;
    (void)v;
    return 0;
}
