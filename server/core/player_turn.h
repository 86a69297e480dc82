// Per-turn player routines: the retaliation chosen by an item inscription,
// the recall to another world position, the goal check of the ball game and
// the overflowing pack.
#pragma once

#include <cstdint>

// The ball game: 2 while a game runs (administrators start and stop it).
extern int32_t ball_game_state;
constexpr int32_t BALL_GAME_RUGBY = 2;
extern int32_t ball_score_red, ball_score_blue;

// item: the slot whose inscription holds @O, or -1; text: what follows the
// @O. 1 when the retaliation was carried out or is forbidden, 0 when the
// caller is to strike in melee.
int auto_retaliate_item(int Ind, int item, const char *text);

// Moves the player to his recall_pos at the next tick, telling him the message.
void recall_player(int Ind, const char *message);

// Scores a goal when he stands on the right goal with the ball.
void ball_goal_check(int Ind);
struct player_type;
// The pack slot (0 to 23) holding the ball, or -1.
int find_ball_in_pack(const player_type *p_ptr);

// Drops one item when the overflow slot is used.
void pack_overflow(int Ind);
