/*
 * Turns away a null or non-plain name before joining it to the data directory ("." when unset),
 * showing nothing.
 */
#include "core/log_viewer.h"

#include "core/files.h"
#include "data/paths.h"
#include "data/text_files.h"

#include <cstdio>

int show_data_file(int Ind, const char *name, int line)
{
    if (!name || !is_plain_file_name(name))
        return 1;
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%s", lib_dir_data ? lib_dir_data : ".", name);
    show_text_file_titled(Ind, path, name, line);
    return 1;
}
