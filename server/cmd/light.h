// Lights.
#pragma once

#include <cstdint>

void cmd_refill(int Ind, int item);
