#include "player/target.h"

// The map panel comes with the targeting module; until then the bounds stay
// as the record holds them.
void set_panel_bounds(int Ind)
{
    (void)Ind;
}

// The line-of-fire test comes with the targeting code; until then no target
// counts as valid, and callers fall back to what needs no aim.
bool is_valid_target(int Ind, int who)
{
    (void)Ind;
    (void)who;
    return false;
}
