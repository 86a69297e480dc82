// Where a monster wants to go: the pseudo-target it approaches (its target
// player, a safe or hidden grid, an object, a gap beside the player), flight,
// waiting, and the ordered directions that lead towards the pseudo-target.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

struct monster_type;
struct monster_race_type;
struct player_type;

// The keypad directions in the order 2, 8, 6, 4, 3, 1, 9, 7, 5: the four
// straight steps, the four diagonal ones, and holding still. Their offsets
// are ddy and ddx (cmd/move.h) of the entry.
extern const int8_t dir_cycle[9];

// The number of directions a move list holds at most.
constexpr int MONSTER_MOVES = 5;

// The five directions, best first, that lead a monster at offset (y, x) from
// its pseudo-target (monster's row minus target row, and so for columns)
// towards it. Fills dirs and returns 5.
int monster_move_order(int y, int x, int dirs[MONSTER_MOVES]);

// The movement choice of the monster against the player: fills dirs with up
// to five directions and returns how many (0: the monster stays where it
// is). 0 for an impossible index or a level not in memory.
int choose_monster_moves(int Ind, int m_idx, int dirs[MONSTER_MOVES]);
// The same for a monster turn that has looked its records up already: p is
// player Ind, on the level `cave` of monster m (slot m_idx, on a grid of the
// level), governed by r as monster_race_of gives it; `own_grid_forbidden`
// says whether r may not stand on the feature of the monster's grid.
int choose_monster_moves_in_turn(int Ind, const player_type *p, int m_idx, monster_type *m,
                                 const monster_race_type *r, level_cave cave, bool own_grid_forbidden,
                                 int dirs[MONSTER_MOVES]);

// Whether the monster would rather run from the player than face him: false
// for an impossible index or a level not in memory.
bool monster_should_flee(int Ind, int m_idx);

// Whether the monster walks from its grid to (gy, gx) in a straight line of
// at most MAX_RANGE steps over open floor without meeting another monster
// (a player on the way does not stop it).
bool monster_walks_straight_to(level_cave cave, const monster_type *m, int gy, int gx);
