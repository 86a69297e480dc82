#include "monster/visibility.h"

// Placeholder: the visibility rules are not built; the marks stay as they are.
void refresh_all_monster_visibility(int full)
{
    (void)full;
}

// Placeholder: the visibility rules are not built; the marks stay as they are.
void refresh_all_player_visibility() {}
