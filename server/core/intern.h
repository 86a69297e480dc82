// The shared table of inscription strings: objects keep an inscription as a
// 16-bit index into it. Entry 0 is never a string. The entries fixed at
// start-up stay for good; any other goes when nothing holds its index any
// more (release_unused_strings), and its slot takes a later string.
#pragma once

#include <cstdint>

constexpr int MAX_INTERNED = 4096;

extern char *interned_strings[MAX_INTERNED];
extern int16_t interned_count;

// The index of text, entered when new; 0 when text is null or the table is
// full.
int16_t intern_string(const char *text);
const char *interned_string(int index);
bool inscription_forbids_command(int index, char command);
// The entries so far stay for good (the standard inscriptions whose indices
// objects rely on).
void fix_interned_strings();
// Whether a new string would find no slot.
bool interned_strings_full();
// Lets go of every entry that is not fixed and whose index in_use (one flag
// for each index below interned_count) does not mark. The number let go.
int release_unused_strings(const bool *in_use);
// Forgets every string (tests and a fresh start).
void reset_interned_strings();
