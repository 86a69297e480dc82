#include "player/hostility.h"

// The hostility rules come with their own module; until then the wish stays
// as it is.
void toggle_pkill(int Ind, int delay)
{
    (void)Ind;
    (void)delay;
}

// The hostile lists come with the hostility module; until then nobody is
// an enemy.
bool is_hostile_to(int Ind, int other)
{
    (void)Ind;
    (void)other;
    return false;
}
