// Monster pits and nests, vaults from plans, fractal cave rooms and random
// vaults: the special rooms of a dungeon or tower floor, and the height map
// that carves caverns.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// Each builds its room about block (by, bx) of the floor being built;
// nothing when its blocks cannot be reserved.
void build_monster_nest(const worldpos *wpos, int by, int bx);
void build_monster_pit(const worldpos *wpos, int by, int bx);
// Kinds 7 (lesser) and 8 (greater): a plan of that kind from the vault table,
// all plans of the kind equally likely. False when the table holds no plan of
// the kind or the plan drawn was refused, so that the room choice goes on.
bool build_vault_room(const worldpos *wpos, int by, int bx, int kind, int Ind);
void build_fractal_cave_room(const worldpos *wpos, int by, int bx, int Ind);
void build_random_vault(const worldpos *wpos, int by, int bx, int Ind);

// Builds vault plan v_idx centred on (yc, xc) of the level (a floor being
// built or one in play), for the player Ind (0 for none: not a winner).
// False when the level is not in memory, v_idx names no plan, or the plan's
// map is shorter than its height by its width (logged); true once the plan
// was drawn, even when its origin lay off the level and nothing was built.
bool build_vault_plan(const worldpos *wpos, int yc, int xc, int v_idx, int Ind);

// The height map of a cavern centred on (yc, xc); sizes are clamped to 4 to
// 254 and made even. False when the level is not in memory.
bool make_height_map(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int grid_size,
                     int roughness, int cutoff);
// Carves the last map made into floor and wall; false when the carving
// left 9 floor grids or fewer (the rectangle is then left as fill) or no
// map of that place and size was made.
bool carve_height_map(const worldpos *wpos, int yc, int xc, int xsize, int ysize, int cutoff,
                      bool light, bool room);
// The height of the last map made at rectangle offset (dy, dx) from its top
// left corner: 0 to 254, 255 while unset or off the map.
int height_map_at(int dy, int dx);

// Pierces an outer wall between two floors of a random vault into a secret
// door.
void pierce_vault_wall(const worldpos *wpos, int x, int y);
// Monsters, objects and traps for the rectangle, denser towards its centre
// and the higher the difficulty (1 to 10).
void fill_vault_contents(const worldpos *wpos, int x1, int x2, int y1, int y2, int difficulty,
                         int Ind);
// Splits the rectangle into walled rooms and passages.
void divide_room_recursively(const worldpos *wpos, int x1, int y1, int x2, int y2, int depth);

// The pit's ring of a grid at offset (dy, dx) from the pit's centre inside
// its inner part (|dy| <= 2, |dx| <= 9): 0 at the edge to 7 at the centre;
// -1 outside the inner part.
int pit_slot_of(int dy, int dx);
// The giant pit's moves of its three greatest races towards the centre.
void arrange_giant_pit(int slots[8]);
