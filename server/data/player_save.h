// The player save files: save_player lives with the rest of the file.
#pragma once

#include "data/player_file.h"
