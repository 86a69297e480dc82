#include "player/hitpoints.h"

// The mana formula comes with its own module; until then msp stays as it is.
void recompute_mana(int Ind)
{
    (void)Ind;
}
