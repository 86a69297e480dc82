// Showing a file of the data directory to an administrator.
#pragma once

#include <cstdint>

int show_data_file(int Ind, const char *name, int line);
