#include "core/log_viewer.h"

int show_data_file(int Ind, const char *name, int line)
{
    (void)Ind;
    (void)name;
    (void)line;
    return 1;
}
