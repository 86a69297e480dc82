// Reading one shipped data file of lib/game into its table, for the tests and
// benchmarks that need real features, kinds or races without a whole server.
#pragma once

#include "core/memory.h"
#include "data/parse.h"

#include <cstdio>
#include <string>

// Allocates the table, then parses the file into it; false when the file
// cannot be opened or does not parse.
inline bool load_game_file(void (*alloc)(), int (*parse)(FILE *, char *), const std::string &name)
{
    alloc();
    FILE *fp = std::fopen((std::string(QUORVEX_SOURCE_DIR) + "/lib/game/" + name).c_str(), "r");
    if (!fp)
        return false;
    static char buf[PARSE_LINE_SIZE];
    int err = parse(fp, buf);
    std::fclose(fp);
    return err == 0;
}

// Releases a table that the loader allocated (alloc_info_arrays), with its
// header and blocks, so that the next test finds none, as in a process of its
// own; text is null for a file without texts.
template <class T>
void release_game_table(T *&array, info_header_type *&head, char *&name, char **text, int max)
{
    if (array)
        mem_release(array, (int32_t)(sizeof(T) * (size_t)max));
    if (head)
        mem_release(head, (int32_t)sizeof *head);
    if (name)
        mem_release(name, (int32_t)INFO_NAME_BLOCK_SIZE);
    if (text && *text)
        mem_release(*text, (int32_t)INFO_TEXT_BLOCK_SIZE);
    array = nullptr;
    head = nullptr;
    name = nullptr;
    if (text)
        *text = nullptr;
}
