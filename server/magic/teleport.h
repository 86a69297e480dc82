// Teleportation: every jump of a creature to another grid without walking,
// and of a player to the next level or sector by magic. A player holding a
// space-time anchor blocks all of it around him.
#pragma once

#include "world/worldpos.h"

struct player_type;

// The height and width of the level's grids: a floor's own size, the full
// grid array on the surface. Its inner grids are rows 1 .. hgt - 2 and
// columns 1 .. wid - 2.
void level_bounds(const worldpos *wpos, int *hgt, int *wid);

// Moves the monster to (ny, nx) of its level: occupants, its grid, its
// visibility to everybody and both grids redrawn. The grid must be free.
void move_monster_to(int m_idx, level_cave cave, int ny, int nx);
// Moves the player to (ny, nx) of his level: occupants, his grid, and his old
// grid redrawn. The grid must be free; the new one is the caller's to draw.
void move_player_to(int Ind, player_type *p, level_cave cave, int ny, int nx);

// How far a space-time anchor reaches: grids this close or closer.
constexpr int ANCHOR_REACH = 12;

// True when a connected player on that level who holds a space-time anchor
// stands within ANCHOR_REACH of (y, x).
bool check_st_anchor(const worldpos *wpos, int y, int x);
// Teleports the monster up to dis grids (at least dis / 2 when the first
// passes find room); true when it moved. False for an empty slot, a monster
// immune to teleportation, on a vault grid or held by an anchor, an anchor
// at the chosen grid, or no room in 3,000 picks.
bool teleport_away(int m_idx, int dis);
// The same for the one spell that moves even a race immune to teleportation;
// anchors and vault grids still hold it.
bool teleport_away_even_immune(int m_idx, int dis);
// Moves the monster to a free grid as near the player as can be found;
// nothing when an anchor holds it or no grid is free.
void teleport_monster_near_player(int Ind, int m_idx);
// Teleports the player up to dis grids (at most 40 in the open wilderness,
// 150 elsewhere); nothing when he cannot be teleported, stands on a jail grid
// or near an anchor, or no grid is found in 3,000 picks. A dying player is
// always moved. Monsters beside him that can teleport may follow.
void teleport_player(int Ind, int dis);
// The same, even when he cannot be teleported himself; anchors still hold.
void teleport_player_force(int Ind, int dis);
// Teleports the player to the free grid nearest (y, x) that is found in 200
// tries; he stays where he is when none is.
void teleport_player_to(int Ind, int y, int x);
// Sends the player one level up or down, or on the surface without either
// a gust of wind into a neighbouring sector; "The scroll seemed to fail"
// where he can go nowhere.
void teleport_player_level(int Ind);
