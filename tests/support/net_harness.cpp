/*
 * Runs the server's network layer in a forked child, so that a test can reach it over real
 * sockets. In start() the child opens its log and sockets, sends its game port through a pipe and
 * enters sched(), while the parent blocks on that pipe. Afterwards the parent follows the child
 * through the log file in dir, and stop() kills and reaps it.
 */
#include "support/net_harness.h"

#include "core/connection.h"
#include "core/log.h"
#include "core/net_server.h"
#include "core/sched.h"
#include "core/sock.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/paths.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

static int harness_turn_step = 1;

static void harness_tick()
{
    turn += harness_turn_step;
    check_connections();
}

net_harness::~net_harness()
{
    stop();
}

bool net_harness::start()
{
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::close(ready[0]);
        if (chdir(dir.c_str()) != 0)
            _exit(3);
        int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        std::signal(SIGPIPE, SIG_IGN);
        std::string log_path = dir + "/quorvex.log";
        log_open_at(log_path.c_str());
        replace_lib_path(&lib_dir_text, dir.c_str());
        // Port 0 lets the kernel pick a free port; the game port picked is read back from
        // contact_socket below.
        cfg.game_port = 0;
        cfg.console_port = 0;
        cfg.gw_port = 0;
        harness_turn_step = turn_step;
        alloc_player_table();
        open_server_sockets();
        setup_net_server();
        if (prepare)
            prepare();
        int port = socket_port(contact_socket);
        // Sent after prepare has run, so its set-up is complete when start() returns true.
        if (write(ready[1], &port, sizeof port) != (ssize_t)sizeof port)
            _exit(4);
        ::close(ready[1]);
        install_timer_tick(harness_tick, cfg.fps);
        sched();
    }
    ::close(ready[1]);
    int port = 0;
    // A child that exits early closes the last writing end, so this returns 0 instead of blocking.
    ssize_t n = read(ready[0], &port, sizeof port);
    ::close(ready[0]);
    if (n != (ssize_t)sizeof port || port <= 0) {
        stop();
        return false;
    }
    game_port = port;
    return true;
}

void net_harness::stop()
{
    // The guard matters because kill with pid -1 would signal every process it may; it also makes
    // a second stop() harmless.
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

std::string net_harness::log() const
{
    std::ifstream f(dir + "/quorvex.log", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool net_harness::wait_for_log(const std::string &text, int timeout_ms) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (log().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
