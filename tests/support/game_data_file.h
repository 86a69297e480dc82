// Reading one shipped data file of lib/game into its table, for the tests and
// benchmarks that need real features, kinds or races without a whole server.
#pragma once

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
