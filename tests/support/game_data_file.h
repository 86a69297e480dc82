// Reading one shipped data file of lib/game into its table, for the tests and
// benchmarks that need real features, kinds or races without a whole server.
#pragma once

#include "data/info_monsters.h"
#include "data/info_objects.h"
#include "data/info_terrain.h"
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

// The shipped files a floor is generated from: terrain, dungeon kinds,
// object kinds, artifacts, egos, races, monster egos, traps and vaults.
inline bool load_generation_files()
{
    return load_game_file(alloc_f_info, parse_f_info, "f_info.txt") &&
           load_game_file(alloc_d_info, parse_d_info, "d_info.txt") &&
           load_game_file(alloc_k_info, parse_k_info, "k_info.txt") &&
           load_game_file(alloc_a_info, parse_a_info, "a_info.txt") &&
           load_game_file(alloc_e_info, parse_e_info, "e_info.txt") &&
           load_game_file(alloc_r_info, parse_r_info, "r_info.txt") &&
           load_game_file(alloc_re_info, parse_re_info, "re_info.txt") &&
           load_game_file(alloc_tr_info, parse_tr_info, "tr_info.txt") &&
           load_game_file(alloc_v_info, parse_v_info, "v_info.txt");
}
