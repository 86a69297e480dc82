// The finishing work on a dungeon or tower floor: doors (secret, ordinary and
// double), staircases, and rubble, traps, gold, objects, gate pairs and
// fountains scattered over its empty floor.
#pragma once

#include "world/worldpos.h"

// What scatter_level_things places.
constexpr int ALLOC_RUBBLE = 1;
constexpr int ALLOC_TRAP = 3;
constexpr int ALLOC_GOLD = 4;
constexpr int ALLOC_OBJECT = 5;
constexpr int ALLOC_GATE = 7;
constexpr int ALLOC_FOUNTAIN = 8;

// Where: corridors (grids outside rooms), rooms, or both.
constexpr int ALLOC_SET_CORRIDOR = 1;
constexpr int ALLOC_SET_ROOM = 2;
constexpr int ALLOC_SET_BOTH = 3;

// A trap on the grid now and then, more often deeper down.
void apply_trap_chance(const worldpos *wpos, int y, int x);
void make_secret_door(const worldpos *wpos, int y, int x);
void make_random_door(const worldpos *wpos, int y, int x);
// Doors where the tunnels left candidates.
void place_candidate_doors(const worldpos *wpos);
void scatter_staircases(const worldpos *wpos, int feature, int count, int walls);
void scatter_level_things(const worldpos *wpos, int set, int kind, int count, int Ind);
