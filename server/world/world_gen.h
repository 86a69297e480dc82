// The terrain of a new world, grown from its seed: land around the start
// town, water banded by its distance from land, islands, mountains and
// volcanoes, rivers, forests, lakes, swamps and waste land. Also the later
// changes to the world that administrators ask for, and the marking of known
// sectors on a player's world map.
#pragma once

// Draws of one "pick a sector of this type" before it is given up.
constexpr int TERRAIN_PICK_DRAWS = 20000;
// Steps a river may take before it is ended short of the ocean.
constexpr int RIVER_MAX_STEPS = 4096;

// Gives every sector its terrain; quick mode seeded with world_seed, the
// previous mode and state put back afterwards.
void grow_world_terrain();
// Spreads the type new over connected sectors of type old.
void grow_region(int y, int x, int new_type, int old_type, int budget);
// The connected region of type d from (y, x) becomes b, its sectors next to
// one of type c become a. 1 when (y, x) lies outside the region and is of
// type c, else 0 (0 off the grid).
int flood_replace(int a, int b, int c, int d, int y, int x);

// "/deltown": the wilderness around the player's sector laid out anew, and a
// town that an administrator added at his sector removed.
void regenerate_wild_around(int Ind);
// "/addnewdun": places every dungeon kind that the world does not have yet.
void place_missing_dungeons();
// Marks sectors as known on the player's world map: a rectangle of h rows
// and w columns from (y0, x0), or with h 0 every sector closer than w.
// True when a sector was newly marked.
bool reveal_world_map(int Ind, int y0, int x0, int h, int w);
