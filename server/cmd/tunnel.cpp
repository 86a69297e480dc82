#include "cmd/tunnel.h"

#include "world/cave.h"
#include "world/feature.h"
#include "world/worldpos.h"

// Placeholder: tunnelling is not built; no grid is dug and no repeat starts.
void cmd_tunnel(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

int wall_replacement_feature(const worldpos *wpos, int y, int x)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave)
        return 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            int ny = y + dy, nx = x + dx;
            if ((dy || dx) && ny >= 1 && ny <= MAX_HGT - 2 && nx >= 1 && nx <= MAX_WID - 2 &&
                cave[ny][nx].feature == FEAT_DEEP_WATER)
                return FEAT_DEEP_WATER;
        }
    return FEAT_FLOOR;
}
