// One step of a player: the single place where a player changes grid by
// walking, with the terrain question on its own and probability travel.
#pragma once

#include <cstdint>

struct monster_race_type;
struct player_type;

// Row and column offsets of the keypad directions 0 to 9 (rows grow southwards).
extern const int8_t ddy[10];
extern const int8_t ddx[10];

// A direction a client may ask for: 1 to 9.
inline bool valid_direction(int dir) { return dir >= 1 && dir <= 9; }

// Directions 0 (none) and 5 point at the player's own grid: asking for
// either is holding still, never a step.
inline bool holds_still(int dir) { return dir == 0 || dir == 5; }

// A random direction other than 5.
int random_direction();

// Moves the player one step in keypad direction dir (1 to 9); pickup is
// handed on to the picking up of the new grid. Costs no energy itself,
// except when the step leaves a surface sector. Directions 0 and 5 do
// nothing at all.
void step_player(int Ind, int dir, int pickup);

// Whether the player in his present form may enter a grid of this feature.
bool player_can_pass_feature(int Ind, int feat);

// Probability travel: along dir to the first free floor grid.
void slide_player(int Ind, int dir);
