// Run levels: the stepped, announced way the server closes, and the orderly
// stop that saves every player and the world.
#pragma once

#include <cstdint>

// 6 normal play; 5 to 1 the closing countdown; 0 stop now; 1024 edit mode;
// 2047 and 2048 an update waits for the dungeons to empty; 2049 updating.
constexpr int RUNLEVEL_NORMAL = 6;
constexpr int RUNLEVEL_EDIT = 1024;
constexpr int RUNLEVEL_UPDATE_FEW = 2047;
constexpr int RUNLEVEL_UPDATE = 2048;
constexpr int RUNLEVEL_UPDATING = 2049;

// Changes the run level with its broadcast; 0 and 2049 stop the server.
void set_runlevel(int32_t level);
// The step the game tick runs every 50 turns.
void runlevel_step();
// Saves and disconnects every player, saves the world and ends the process.
[[noreturn]] void shutdown_server();
