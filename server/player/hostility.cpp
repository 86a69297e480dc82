#include "player/hostility.h"

// The hostility rules come with their own module; until then the wish stays
// as it is.
void toggle_pkill(int Ind, int delay)
{
    (void)Ind;
    (void)delay;
}
