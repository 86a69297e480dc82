// The player save file (only what character login calls so far).
#pragma once

// Set by load_player when a living character was read from the save file.
extern bool character_loaded;

// Loads the save file named by the player's `savefile`. True when the login
// may go on: with character_loaded set a living character was read, with it
// clear no save exists and a new character may be made. False refuses the
// login, with *why (when given) the reason for the player; the caller
// closes the connection.
bool load_player(int Ind, const char **why);
