// The server program's entry point. For now it prepares the library paths and
// the log files and stops cleanly; the full start-up comes with the scheduler.
#include "core/log.h"
#include "core/memory.h"
#include "data/paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    (void)argc;
    program_name = argv[0];
    umask(022);

    build_lib_paths_from_environment();

    char path[1024];
    std::snprintf(path, sizeof path, "%s/quorvex.log", lib_dir_data);
    log_open_at(path);
    std::snprintf(path, sizeof path, "%s/quorvex.rfe", lib_dir_data);
    open_rfe_file(path);

    quit_program(nullptr);
}
