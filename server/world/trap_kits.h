// Setting trap kits. Until built, no kit is set.
#pragma once

#include <cstdint>

void set_trap_kit(int Ind, int item1, int item2);
