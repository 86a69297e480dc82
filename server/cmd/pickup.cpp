#include "cmd/pickup.h"

// Placeholder: picking up is not built; nothing is picked up.
void pick_up_here(int Ind, int pickup)
{
    (void)Ind;
    (void)pickup;
}

// Placeholder: searching while walking is not built; nothing is found on the way.
void search_around(int Ind)
{
    (void)Ind;
}
