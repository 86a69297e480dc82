// Changing a saved character between two runs of the real server: run in a
// process of its own inside the stopped server's run directory, the engine
// loads the world and the character, the caller changes him and saves.
#pragma once

#include "core/connection.h"
#include "core/log.h"
#include "data/config.h"
#include "data/init.h"
#include "data/paths.h"
#include "data/player_file.h"
#include "data/server_state.h"
#include "data/text_files.h"
#include "player/player.h"
#include "support/fixtures.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

// The game data and the saved world, with the log in "prepare.log"; exits 2
// when the world does not load.
inline void open_saved_world()
{
    build_lib_paths_from_environment();
    log_open_at("prepare.log");
    read_config_at_startup(nullptr);
    alloc_player_table();
    init_game_data();
    if (!load_server_state())
        _exit(2);
}

// The saved character of that name as player 1; exits 4 when none loads.
inline player_type *load_saved_character(const char *name)
{
    player_type *p = alloc_player_record();
    set_player_slot(1, p);
    NumPlayers = 1;
    std::snprintf(p->name, sizeof p->name, "%s", name);
    const char *why = nullptr;
    if (!set_player_basename(1, true, nullptr) || !load_player(1, &why) || !character_loaded) {
        server_log("no saved character at %s: %s\n", p->savefile, why ? why : "none saved");
        _exit(4);
    }
    return p;
}

// Whether the file is there, and no save of it under way, within 20 seconds.
inline bool file_appears(const std::string &path)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (access(path.c_str(), F_OK) != 0 || access((path + ".new").c_str(), F_OK) == 0) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Once the character of that name has left and his save is written: stops
// the server, runs `change` in a process of its own inside the run
// directory (it exits 0 when the save was changed) and starts the server
// again.
inline ::testing::AssertionResult change_saved_character(game_server_process &s,
                                                         const std::string &name,
                                                         std::function<void()> change)
{
    if (!file_appears(s.dir.file("lib/save/") + name))
        return ::testing::AssertionFailure() << "no save of " << name << "\n" << s.log();
    // A clean shutdown: a kill could land in the middle of the server's own
    // state save, whose left-over "server.new" the next start refuses.
    if (s.console_command(16) != 16 || s.wait_exit() == -1)
        return ::testing::AssertionFailure() << "the server did not shut down\n" << s.log();
    s.child_main = std::move(change);
    bool launched = s.launch();
    int status = launched ? s.wait_exit() : -1;
    s.child_main = nullptr;
    if (status != 0)
        return ::testing::AssertionFailure() << "changing the save exited " << status << "\n"
                                             << read_file(s.dir.file("prepare.log"));
    if (!s.start())
        return ::testing::AssertionFailure() << "the server did not start again\n" << s.log();
    return ::testing::AssertionSuccess();
}
