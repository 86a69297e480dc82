#include "world/wilderness.h"

// No wilderness monster comes until the wilderness builder exists.
void spawn_wild_monster(const worldpos *wpos)
{
    (void)wpos;
}
