// Showing a file of the data directory to an administrator.
#pragma once

#include <cstdint>

// Sends a page of the data directory's file of that name from the line on,
// titled with the name; always 1.
int show_data_file(int Ind, const char *name, int line);
