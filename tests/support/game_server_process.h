// The real server program in a run directory of its own, for every test that
// runs it: a copy of the shipped library tree, free loopback ports, the
// console password "sesame" and no metaserver report. The same run directory
// can be started again after a stop or a kill, so that what was saved is read
// back. The set-up fields below change what a test needs changed (its own
// library tree, no configuration, arguments); set them before the first start.
#pragma once

#include "support/fixtures.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct game_server_process {
    temp_dir dir;
    pid_t pid = -1;
    int game_port = 0, console_port = 0, gw_port = 0;

    // Lines added to the test configuration; a key given again here wins.
    std::string extra_config;
    // False: no quorvex.cfg is written, so the server reads its defaults (and
    // listens on its default ports).
    bool write_config = true;
    // False: the test makes dir/lib itself instead of copying the shipped one.
    bool copy_library = true;
    // QUORVEX_PATH for the program: dir/lib when unset, none when empty.
    std::optional<std::string> library_env;
    // The command-line arguments.
    std::vector<std::string> args;
    // Where the library tree is copied from: the shipped one when empty.
    std::string library_source;
    // When set, the forked child runs this in place of the program, in the
    // same run directory, output files and QUORVEX_PATH: for a driver that
    // runs the engine in its own process (the load driver). It must not
    // return.
    std::function<void()> child_main;

    // Everything the server has printed in this run directory (all runs).
    std::string log() const;
    // Waits for text in the log after position from; false at the time-out.
    bool wait_for_log(const std::string &text, size_t from = 0, int timeout_ms = 20000) const;

    // Waits for text in the file at path (a log of the server's own, a file
    // a script writes); false at the time-out.
    bool wait_for_file(const std::string &path, const std::string &text,
                       int timeout_ms = 20000) const;

    // Without a configuration the program listens on its default ports,
    // which every test run on the machine would share: they are claimed
    // (waiting, bounded, while another test run holds them) and checked for
    // this run. False when something else holds one (a server the operator
    // runs): the test cannot run here. launch() claims them when the test
    // has not.
    bool claim_default_ports();

    // Copies the library tree on the first call, writes the configuration and
    // starts the program without waiting for anything.
    bool launch();
    // launch, then waits until the status port answers (it opens after the
    // game port); false when the program stopped or did not answer.
    bool start();
    // The exit status once the server has stopped by itself (128 + signal
    // when a signal ended it), -1 at the time-out.
    int wait_exit(int timeout_ms = 30000);
    // SIGKILL for the program and the children it started (the reporter),
    // with no chance to save anything.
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
    // The claims on this run's ports, held while the server may use them.
    std::vector<int> port_claims;
    void release_port_claims();
};
