#include "core/log_viewer.h"

// Placeholder: showing data files to administrators is not built; nothing is shown.
int show_data_file(int Ind, const char *name, int line)
{
    (void)Ind;
    (void)name;
    (void)line;
    return 1;
}
