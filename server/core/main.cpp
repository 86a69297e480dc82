// The server program's entry point: paths, logs and the process-id file, the
// command line, the configuration and the game data, then the world.
#include "core/connection.h"
#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/sockbuf.h"
#include "core/startup.h"
#include "data/config.h"
#include "data/init.h"
#include "data/paths.h"
#include "data/signals.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

static void write_pid_file()
{
    char path[1024];
    std::snprintf(path, sizeof path, "%s/quorvex.pid", lib_dir_data);
    // Written beside and renamed over the old one, so a reader never sees half
    // a number; a file that cannot be written is not worth stopping for.
    char tmp[1100];
    std::snprintf(tmp, sizeof tmp, "%s.new", path);
    FILE *f = std::fopen(tmp, "w");
    if (!f)
        return;
    std::fprintf(f, "%d\n", (int)getpid());
    if (std::fclose(f) != 0 || std::rename(tmp, path) != 0)
        std::remove(tmp);
}

int main(int argc, char **argv)
{
    program_name = argv[0];
    umask(022);

    build_lib_paths_from_environment();

    char path[1024];
    std::snprintf(path, sizeof path, "%s/quorvex.log", lib_dir_data);
    log_open_at(path);
    std::snprintf(path, sizeof path, "%s/quorvex.rfe", lib_dir_data);
    open_rfe_file(path);

    write_pid_file();
    build_version_strings();

    command_line_type cl = parse_command_line(argc, argv);
    if (cl.usage) {
        print_usage();
        quit_program(nullptr);
    }

    if (cl.catch_signals)
        install_signal_handlers();

    check_news_and_scores();

    // Temporary files (information screens, score lists) live in a directory
    // of the server's own inside the data directory, not in the shared /tmp.
    std::snprintf(path, sizeof path, "%s/tmp", lib_dir_data);
    if (!set_temp_directory(path))
        server_log("Cannot use %s for temporary files; information screens are off\n", path);

    read_config_at_startup(cl.config);

    use_fresh_pages_for_large_blocks();
    alloc_player_table();

    init_game_data();

    start_server(cl.reset);
}
