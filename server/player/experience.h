// Experience and character level: awarding and draining experience, and
// bringing the level in line with it after any change, with everything a
// new level brings.
#pragma once

#include <cstdint>

constexpr int PY_MAX_LEVEL = 100;
constexpr int32_t PY_MAX_EXP = 999999999;
// The most gold a character holds, as the scripts know it.
constexpr int32_t PY_MAX_GOLD = 999999999;
// A character that has not won stops short of this (level 51's need).
constexpr int32_t NON_WINNER_EXP_CAP = 7000000;

// player_exp[L - 2] is the experience level L needs (L from 2 to 100).
extern const int32_t player_exp[101];

// Adds amount (scaled by the experience factor) to the character; nothing
// for an amount of 0 or less.
void award_experience(int Ind, int64_t amount);
// Takes amount away (down to 1 when he has less), then readjusts the level.
void drain_experience(int Ind, int32_t amount);
// Brings level and highest levels in line with exp and max_exp.
void adjust_player_level(int Ind);
