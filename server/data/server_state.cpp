#include "data/server_state.h"

#include "core/log.h"
#include "data/paths.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

// Whether anything lies at path: a stat that fails for any reason but a
// missing file counts as present, so a saved world is never taken for none.
static bool state_path_present(const char *name)
{
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%s", lib_dir_save ? lib_dir_save : ".", name);
    struct stat st;
    if (stat(path, &st) == 0)
        return true;
    return errno != ENOENT;
}

// The reader of the state file comes with its own module. Until then a saved
// world, or any trace of one, is refused rather than replaced by a new one.
bool load_server_state()
{
    static const char *const names[] = {"server", "server.new", "server.old"};
    for (const char *name : names) {
        if (state_path_present(name)) {
            server_log("Server savefile '%s' exists but cannot be read by this server\n", name);
            return false;
        }
    }
    server_log("Server savefile does not exist\n");
    return true;
}

bool save_server_state()
{
    server_log("Server state cannot be written by this server yet\n");
    return false;
}
