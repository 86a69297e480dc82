// Loading the game data at start-up: the script interpreter first, then every
// data file in its fixed order.
#pragma once

// Any failure stops the server.
void init_game_data();
