// View, light and map memory: which grids each player sees, which his own
// light reaches and which he remembers, the whole-level effects on memory,
// and the one routine through which a grid's terrain changes in play.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

// Per-player grid flags (player_type::cave_flag).
constexpr uint8_t GRID_REMEMBERED = 0x01;
constexpr uint8_t GRID_OWN_LIGHT = 0x10;
constexpr uint8_t GRID_IN_VIEW = 0x20;

constexpr int VIEW_MAX = 1536;
constexpr int LITE_MAX = 529;

bool player_sees_grid(int Ind, int y, int x);
// True when the player cannot see his own grid.
bool no_lite(int Ind);

void remember_grid(int Ind, int y, int x);
void remember_grid_for_level(const worldpos *wpos, int y, int x);
void forget_grid_for_level(const worldpos *wpos, int y, int x);

void clear_player_light(int Ind);
void recompute_player_light(int Ind);
void clear_player_view(int Ind);
void recompute_player_view(int Ind);
// How many views were given from a scan kept from the same grid over the
// same terrain, rather than scanned again (for the tests and benchmarks).
uint64_t view_scans_reused();

void map_area(int Ind);
void wiz_lite(int Ind);
void wiz_lite_extra(int Ind);
void wiz_dark(int Ind);

// The only way a grid's feature changes on a level in play.
void cave_set_feat(const worldpos *wpos, int y, int x, int feat);
