// Lights. Until built, nothing is refilled.
#pragma once

#include <cstdint>

void cmd_refill(int Ind, int item);
