#include "world/level_gen.h"

// The generator comes with its own module; until then a level keeps the
// zeroed grids it was given.
void generate_cave(const worldpos *wpos, int Ind)
{
    (void)wpos;
    (void)Ind;
}
bool generating_level;
