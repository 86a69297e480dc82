// Entering the game: the last step of the login, after a complete play packet.
#pragma once

#include <cstdint>

// 2 when the character entered, -1 when it failed (the connection is
// destroyed).
int32_t enter_game(int32_t ind);
