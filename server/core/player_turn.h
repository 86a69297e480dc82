// Per-turn player routines (only what the world code uses so far).
#pragma once

// Moves the player to his recall_pos at the next tick, telling him the message.
void recall_player(int Ind, const char *message);

struct player_type;
// The pack slot that holds the ball of the ball game, -1 when none. Until the
// game is built nobody carries the ball.
int find_ball_in_pack(const player_type *p_ptr);
