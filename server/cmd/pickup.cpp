#include "cmd/pickup.h"

void pick_up_here(int Ind, int pickup)
{
    (void)Ind;
    (void)pickup;
}

void search_around(int Ind)
{
    (void)Ind;
}
