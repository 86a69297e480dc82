// The network layer of the server run in a forked child on free loopback
// ports: the game listener, the connection table and the login, driven by
// the scheduler with a tick that advances the turn and runs the connection
// upkeep. Tests talk to it with proto_client and read its log.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

struct net_harness {
    std::string dir;          // working directory of the child (accounts, lists, log)
    int game_port = 0;
    pid_t pid = -1;
    // Turns added per tick (60 ticks a second at 60 fps): a large step makes
    // the time-outs of game time come within moments.
    int turn_step = 1;
    // Runs in the child after the sockets are open, before the loop.
    std::function<void()> prepare;

    explicit net_harness(const std::string &work_dir) : dir(work_dir) {}
    ~net_harness();
    // Starts the child and waits for its game port; false on failure.
    bool start();
    void stop();
    std::string log() const;
    // Waits until the log holds the text; false at the time-out.
    bool wait_for_log(const std::string &text, int timeout_ms = 10000) const;
};
