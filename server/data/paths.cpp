#include "data/paths.h"

#include "core/memory.h"

#include <cstring>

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
    static const char *names[] = {"scpt", "data", "game", "save", "text", "user"};

    string_release(lib_dir);
    for (char **p : paths)
        string_release(*p);

    lib_dir = string_duplicate(base);
    size_t end = std::strlen(base);
    for (int i = 0; i < 6; i++) {
        std::memcpy(base + end, names[i], 5);
        *paths[i] = string_duplicate(base);
    }
}
