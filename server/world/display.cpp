#include "world/display.h"

// The screen cache comes with the display code; until then nothing is drawn.
void redraw_grid_for_level(const worldpos *wpos, int y, int x)
{
    (void)wpos;
    (void)y;
    (void)x;
}

void redraw_grid(int Ind, int y, int x)
{
    (void)Ind;
    (void)y;
    (void)x;
}
