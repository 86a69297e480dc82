// The dungeon mode shared by the load driver and the town walk: the players
// recalled to levels 1 to dungeon_levels of the start town's cellars, and
// those levels filled with awake monsters.
#pragma once

#include "world/worldpos.h"

#include <string>
#include <vector>

// Levels 1 to dungeon_levels of the start town's cellars, monsters_wanted
// monsters on them in all (0 levels: the town).
extern int dungeon_levels;
extern int monsters_wanted;

// The depth player Ind (counted from 1) plays at: 1 + (Ind - 1) % dungeon_levels.
int bot_depth(int Ind);

worldpos cellar_level(int depth);

// The live monsters on each dungeon level, [depth - 1].
std::vector<int> monsters_by_level();

long dungeon_monsters();

// Adds level monsters, awake, each to the level that holds the fewest,
// until the levels hold monsters_wanted in all; returns how many came.
long fill_levels();

// Recalls every player to his level as a character of the bots' level.
void send_bots_down();

// Rewrites the dungeon file at path so that the start town's cellars reach
// at least depth levels; false when the file cannot be written or has no
// such line.
bool deepen_start_cellars(const std::string &path, int levels);
