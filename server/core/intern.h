// The shared table of inscription strings: objects keep an inscription as a
// 16-bit index into it. Entry 0 is never a string; strings are never removed.
#pragma once

#include <cstdint>

constexpr int MAX_INTERNED = 4096;

extern char *interned_strings[MAX_INTERNED];
extern int16_t interned_count;

int16_t intern_string(const char *text);
const char *interned_string(int index);
bool inscription_forbids_command(int index, char command);
// Forgets every string (tests and a fresh start).
void reset_interned_strings();
