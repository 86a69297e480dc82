// The slash commands: chat lines of a player in play that begin with '/'.
#pragma once

// Parses and runs the line (it begins with '/') for the player at Ind.
void run_slash_command(int Ind, const char *line);

#include <cstdint>

// The number a command word begins with (an optional sign, then digits; 0
// when none), held to the 32-bit range.
int32_t slash_number(const char *word);
