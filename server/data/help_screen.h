// The help screen. Until built, no screen is sent.
#pragma once

#include <cstdint>

void show_help_file(int Ind, int line);
