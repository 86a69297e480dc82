// Monster pits and nests, vaults from plans, fractal cave rooms and random
// vaults: the special rooms of a dungeon or tower floor, and the height map
// that carves caverns.
#pragma once

#include "world/worldpos.h"

// Each builds its room about block (by, bx) and is true when it took the
// try; false while the room kind cannot be built here, so that the room
// choice goes on to the next kind.
bool build_monster_nest(const worldpos *wpos, int by, int bx);
bool build_monster_pit(const worldpos *wpos, int by, int bx);
// Kinds 7 (lesser) and 8 (greater): a plan of that kind from the vault table.
bool build_vault_room(const worldpos *wpos, int by, int bx, int kind, int Ind);
bool build_fractal_cave_room(const worldpos *wpos, int by, int bx, int Ind);
bool build_random_vault(const worldpos *wpos, int by, int bx, int Ind);

// The height map of a cavern centred on (yc, xc); false when none was made.
bool make_height_map(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int grid_size,
                     int roughness, int cutoff);
// Carves the map into floor and wall; false when the carving failed and the
// rectangle is left filled.
bool carve_height_map(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int cutoff,
                      bool light, bool room);
