#include "world/view.h"

// Map memory comes with the view code; until then nothing is remembered.
void remember_grid(int Ind, int y, int x)
{
    (void)Ind;
    (void)y;
    (void)x;
}

void wiz_lite(int Ind)
{
    (void)Ind;
}
