// The real server program in a run directory of its own, for the end-to-end
// tests: a copy of the shipped library tree, free loopback ports, the console
// password "sesame" and no metaserver report. The same run directory can be
// started again after a stop or a kill, so that what was saved is read back.
#pragma once

#include "support/fixtures.h"

#include <string>
#include <sys/types.h>

struct game_server_process {
    temp_dir dir;
    pid_t pid = -1;
    int game_port = 0, console_port = 0, gw_port = 0;

    // Everything the server has printed in this run directory (all runs).
    std::string log() const;
    // Waits for text in the log after position from; false at the time-out.
    bool wait_for_log(const std::string &text, size_t from = 0, int timeout_ms = 20000) const;

    // Copies the library tree on the first call; then starts the program and
    // waits until its status port answers (it opens after the game port).
    bool start();
    // The exit status once the server has stopped by itself (128 + signal
    // when a signal ended it), -1 at the time-out.
    int wait_exit(int timeout_ms = 30000);
    // SIGKILL, with no chance to save anything.
    void kill_now();
    // Sends one console command and returns the reply's first byte, -1 when
    // none came.
    int console_command(int command);

    game_server_process() = default;
    game_server_process(const game_server_process &) = delete;
    game_server_process &operator=(const game_server_process &) = delete;
    ~game_server_process();

  private:
    bool copied = false;
    size_t run_count = 0;
};
