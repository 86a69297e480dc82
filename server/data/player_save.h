// The player save files.
#pragma once

// True only when the character reached the disk.
bool save_player(int Ind);
