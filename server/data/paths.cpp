/*
 * Builds the names of the library directory and its six subdirectories, and proves at start-up
 * that the tree can be used. The base comes from the environment or a default, make_lib_base gives
 * it a closing '/', and build_lib_paths derives the rest into globals. check_news_and_scores reads
 * two of those globals, so it must run after they are set.
 */
#include "data/paths.h"

#include "core/files.h"
#include "core/format.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/sockbuf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

char *lib_dir = nullptr;
char *lib_dir_scpt = nullptr;
char *lib_dir_data = nullptr;
char *lib_dir_game = nullptr;
char *lib_dir_save = nullptr;
char *lib_dir_text = nullptr;
char *lib_dir_user = nullptr;

void build_lib_paths(char *base)
{
    char **paths[] = {&lib_dir_scpt, &lib_dir_data, &lib_dir_game,
                      &lib_dir_save, &lib_dir_text, &lib_dir_user};
    // Runs parallel to paths above: both must keep the same order and length, and a name must have
    // exactly four letters.
    static const char *names[] = {"scpt", "data", "game", "save", "text", "user"};

    string_release(lib_dir);
    for (char **p : paths)
        string_release(*p);

    lib_dir = string_duplicate(base);
    size_t end = std::strlen(base);
    for (int i = 0; i < 6; i++) {
        // Five bytes are the four letters and the NUL. Each name overwrites the one before at the
        // same place: "./lib/scpt", then "./lib/data".
        std::memcpy(base + end, names[i], 5);
        *paths[i] = string_duplicate(base);
    }
}

bool make_lib_base(char *base, const char *dir)
{
    size_t len = std::strlen(dir);
    bool slash = len > 0 && dir[len - 1] == '/';
    // The limit of 123 includes the '/' still to be added: 122 characters without one pass, 123 do
    // not.
    if (len + (slash ? 0 : 1) > LIB_BASE_MAX_LEN) {
        base[0] = '\0';
        return false;
    }
    std::memcpy(base, dir, len + 1);
    if (!slash) {
        base[len] = '/';
        base[len + 1] = '\0';
    }
    return true;
}

void build_lib_paths_from_environment()
{
    const char *env = std::getenv("QUORVEX_PATH");
    const char *dir = env ? env : "./lib";
    char base[LIB_BASE_SIZE];
    if (!make_lib_base(base, dir)) {
        char msg[256];
        // The name is cut in the message only; the refusal names the limit.
        std::snprintf(msg, sizeof msg, "The library path '%.120s...' is too long (at most %d characters).",
                      dir, (int)LIB_BASE_MAX_LEN);
        quit_program(msg);
    }
    build_lib_paths(base);
}

void replace_lib_path(char **path, const char *text)
{
    string_release(*path);
    *path = string_duplicate(text);
}

[[noreturn]] static void library_broken(const char *message)
{
    write_plain_log(message);
    write_plain_log("The 'lib' directory is probably missing or broken.");
    write_plain_log("Perhaps the archive was not extracted correctly.");
    write_plain_log("See the 'README' file for more information.");
    quit_program("Fatal Error.");
}

void check_news_and_scores()
{
    char path[MAX_PATH_LEN];
    char msg[1024];

    join_path(path, sizeof path, lib_dir_text, "news.txt");
    int fd = open_file_descriptor(path, O_RDONLY);
    if (fd < 0) {
        format_to_buffer(msg, sizeof msg, "Cannot access the '%s' file!", path);
        library_broken(msg);
    }
    close_file_descriptor(fd);

    // The file was proved readable above, so a failure here costs no more than the copy in the
    // log.
    FILE *news = open_stream(path, "r");
    if (news) {
        char line[1024];
        while (read_text_line(news, line, sizeof line, false) == 0)
            server_log("%s\n", line);
        close_stream(news);
    }

    // An existing score file is opened and closed again, nothing more. Creation is tried when that
    // open fails, and the server stops when both fail.
    join_path(path, sizeof path, lib_dir_data, "scores.raw");
    fd = open_file_descriptor(path, O_RDONLY);
    if (fd >= 0) {
        close_file_descriptor(fd);
        return;
    }
    fd = create_file_exclusive(path, 0644);
    if (fd >= 0) {
        close_file_descriptor(fd);
        return;
    }
    format_to_buffer(msg, sizeof msg, "Cannot create the '%s' file!", path);
    library_broken(msg);
}
