// Tunnelling. Until built, no grid is dug and no repeat starts.
#pragma once

#include <cstdint>

void cmd_tunnel(int Ind, int dir);
