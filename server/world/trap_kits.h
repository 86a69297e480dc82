// Setting trap kits.
#pragma once

#include <cstdint>

void set_trap_kit(int Ind, int item1, int item2);
