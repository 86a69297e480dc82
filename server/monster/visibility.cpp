#include "monster/visibility.h"

// The visibility rules come with their own module; until then the marks stay
// as they are.
void refresh_all_monster_visibility(int full)
{
    (void)full;
}

void refresh_all_player_visibility() {}
