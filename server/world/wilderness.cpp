#include "world/wilderness.h"

#include "core/log.h"
#include "world/cave.h"

// No wilderness monster comes until the wilderness builder exists.
void spawn_wild_monster(const worldpos *wpos)
{
    (void)wpos;
}

// The wilderness builder comes with its own module; until then a sector
// keeps the grids it has, and the log says so.
void generate_wild_level(const worldpos *wpos)
{
    if (!find_level_cave(wpos))
        return;
    server_log("The wilderness of (%d,%d) cannot be laid out by this server yet\n", wpos->wx,
               wpos->wy);
}
