#include "world/level_gen.h"

#include "core/log.h"
#include "world/town_level.h"
#include "world/towns.h"

bool generating_level;

// The generator comes with its own module; until then a new level keeps the
// zeroed grids it was given, and the log says so.
void generate_cave(const worldpos *wpos, int Ind)
{
    (void)Ind;
    if (wpos->wz == 0 && town_index_at(wpos->wx, wpos->wy) >= 0) {
        build_town_level(wpos);
        return;
    }
    server_log("No level generator: level %d %d %d stays empty.\n", wpos->wx, wpos->wy, wpos->wz);
}
uint8_t generation_idle;
