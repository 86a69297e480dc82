#include "data/guild_hall.h"

// No guild halls exist until houses do.
void save_guild_halls(const worldpos *wpos)
{
    (void)wpos;
}
