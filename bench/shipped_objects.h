// The shipped data the object benchmarks make their objects from, and the
// scratch log their set-up writes to.
#pragma once

#include "core/log.h"
#include "data/config.h"
#include "data/init.h"
#include "support/game_data_file.h"
#include "world/world_tables.h"

#include <string>
#include <unistd.h>

// The server log goes to a scratch file named for the benchmark; the open
// log stays writable and its name goes at once, so no run leaves it behind.
inline void open_scratch_log(const std::string &name)
{
    std::string log = "/tmp/quorvex_bench_" + name + "." + std::to_string(getpid()) + ".log";
    log_open_at(log.c_str());
    unlink(log.c_str());
}

// The shipped terrain, object kinds, artifacts, egos and races; false when
// one cannot be read.
inline bool load_object_files()
{
    return load_game_file(alloc_f_info, parse_f_info, "f_info.txt") &&
           load_game_file(alloc_k_info, parse_k_info, "k_info.txt") &&
           load_game_file(alloc_a_info, parse_a_info, "a_info.txt") &&
           load_game_file(alloc_e_info, parse_e_info, "e_info.txt") &&
           load_game_file(alloc_r_info, parse_r_info, "r_info.txt");
}

// The default options and the tables drawn from the loaded files.
inline void prepare_object_tables()
{
    reset_server_opts();
    init_other_arrays();
    init_alloc_tables();
    for (int i = 0; i < WORLD_FEATURE_COUNT; i++)
        world_feature_flags[i] = f_info[i].flags;
}
