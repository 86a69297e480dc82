#include "player/hostility.h"

// The hostility rules come with their own module; until then the wish stays
// as it is.
void toggle_pkill(int Ind, int delay)
{
    (void)Ind;
    (void)delay;
}

// Until hostility can be declared nobody is hostile, so no player can be
// picked as an enemy target.
bool is_hostile_to(int Ind, int other)
{
    (void)Ind;
    (void)other;
    return false;
}
