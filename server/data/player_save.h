// The player save file.
#pragma once

// Writes the player's file; true when the new file was written, flushed,
// closed and moved into place.
bool save_player(int Ind);
