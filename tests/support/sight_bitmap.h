// The check that the levels' sight bitmaps follow their grids' features.
#pragma once

#include "world/cave.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <string>

// Where a level's sight bitmap disagrees with its features ("" when none
// does), for every level in memory: the first wrong grid of each.
inline std::string sight_bitmap_mismatches()
{
    std::string out;
    auto check = [&](level_cave cave, int wx, int wy, int wz) {
        if (!cave)
            return;
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                if (grid_lets_sight_pass(cave, y, x) != feature_lets_sight_pass(cave[y][x].feature)) {
                    out += "level (" + std::to_string(wx) + "," + std::to_string(wy) + "," + std::to_string(wz) +
                           ") grid (" + std::to_string(y) + "," + std::to_string(x) + ") feature " +
                           std::to_string((int)cave[y][x].feature) + "\n";
                    return;
                }
    };
    for (int wy = 0; wy < MAX_WILD_Y; wy++)
        for (int wx = 0; wx < MAX_WILD_X; wx++) {
            const wild_sector_type *w = &wild_grid[wy][wx];
            check(w->cave, wx, wy, 0);
            for (int side = 0; side < 2; side++) {
                const level_stack_type *stack = side ? w->tower : w->dungeon;
                if (stack && stack->floors)
                    for (int n = 0; n < stack->floor_count; n++)
                        check(stack->floors[n].cave, wx, wy, side ? n + 1 : -(n + 1));
            }
        }
    return out;
}
