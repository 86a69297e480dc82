// The slash commands: chat lines of a player in play that begin with '/'.
#pragma once

// Parses and runs the line (it begins with '/') for the player at Ind.
void run_slash_command(int Ind, const char *line);
