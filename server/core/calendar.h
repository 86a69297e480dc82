// The game clock and its calendar, derived from the turn counter. A game
// minute is 160 turns, an hour 9,600, a day 230,400, a year 84,096,000; the
// clock runs six game hours ahead of the turn counter.
#pragma once

#include <cstdint>

constexpr int32_t TURNS_PER_MINUTE = 160;
constexpr int32_t TURNS_PER_HOUR = 9600;
constexpr int32_t TURNS_PER_DAY = 230400;
constexpr int32_t TURNS_PER_YEAR = 84096000;
constexpr int32_t CLOCK_OFFSET_TURNS = 57600;

// unit 16: minute of the hour; 960: hour of the day; 23040: day of the year;
// 8409600: the year; anything else 0.
int32_t game_time_part(int32_t unit, int32_t turn);
const char *ordinal_text(int32_t n);
const char *calendar_day_text(int day, bool full, bool day_of);
bool is_vowel(char c);
void convert_color_braces(char *text);
// The first object kind (1 to max_k_idx - 1) whose name equals name without
// regard to letter case; 0 when none.
int16_t lookup_kind_by_name(const char *name);
