#include "world/wilderness.h"

#include "core/log.h"
#include "world/cave.h"
#include "world/feature.h"

// Placeholder: the wilderness builder is not built; no wilderness monster comes.
void spawn_wild_monster(const worldpos *wpos)
{
    (void)wpos;
}

// Placeholder: the wilderness builder is not built; a sector is laid out as open grass
// (FEAT_GRASS), so that a player who walks off a town's edge has ground to stand on and can walk on
// or back.
void generate_wild_level(const worldpos *wpos)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave)
        return;
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            cave[y][x].feature = FEAT_GRASS;
    server_log("The wilderness of (%d,%d) is laid out as open grass for now\n", wpos->wx,
               wpos->wy);
}
