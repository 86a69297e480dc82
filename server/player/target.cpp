#include "player/target.h"

// The map panel comes with the targeting module; until then the bounds stay
// as the record holds them.
void set_panel_bounds(int Ind)
{
    (void)Ind;
}

void recenter_panel(int Ind)
{
    (void)Ind;
}
