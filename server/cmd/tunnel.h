// Tunnelling.
#pragma once

#include <cstdint>

void cmd_tunnel(int Ind, int dir);
