// The real server program on free loopback ports, for the tests of its
// console, status port and metaserver report. The log goes to standard
// output, which lands in stdout.txt of the run directory.
#pragma once

#include "support/fixtures.h"
#include "support/proto_client.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs a server process in a temporary directory, with its own copy of lib and its own
// configuration, and gives tests blocking loopback sockets to talk to it. start() picks the ports,
// writes the configuration, forks and polls until gw_port accepts; the log is then read from the
// file that takes the child's output. pid is the state the methods share: positive while a child
// has not been reaped, -1 once it has. extra_config must be set before start().
inline int console_test_free_port()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the kernel picks a free one and getsockname reads it back.
    bind(fd, (struct sockaddr *)&sa, sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(fd, (struct sockaddr *)&sa, &len);
    close(fd);
    return ntohs(sa.sin_port);
}

// A blocking TCP client with a receive time-out.
inline int console_test_connect(int port, int timeout_ms = 10000)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons((uint16_t)port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, (struct sockaddr *)&sa, sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    // Milliseconds are split into seconds and microseconds: 1500 becomes 1 and 500000.
    struct timeval tv = {timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

// Everything until the peer closes or nothing came for the time-out.
inline std::string console_test_read_all(int fd)
{
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        // 0 is the peer's close and a negative value a time-out or error; the caller gets the same
        // result for both.
        if (n <= 0)
            break;
        out.append(buf, (size_t)n);
    }
    return out;
}

// Exactly n bytes, or what came before the time-out.
inline std::string console_test_read(int fd, size_t n)
{
    std::string out;
    char buf[4096];
    while (out.size() < n) {
        // The cap leaves bytes beyond n in the socket for the next read. With n = 5000 and a full
        // first read of 4096, the second asks for 904.
        ssize_t got = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (got <= 0)
            break;
        out.append(buf, (size_t)got);
    }
    return out;
}

struct console_test_server {
    temp_dir dir;
    pid_t pid = -1;
    int game_port = 0, console_port = 0, gw_port = 0;
    std::string extra_config = "REPORT_TO_METASERVER = false\n";

    std::string log() const { return read_file(dir.file("stdout.txt")); }

    bool wait_for_log(const std::string &text, int timeout_ms = 20000) const
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < end) {
            // The whole log is searched each time, so text written before the call counts too.
            if (log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    bool start()
    {
        std::string lib = dir.file("lib");
        std::string copy = "cp -r '" + source_dir() + "/lib' '" + lib + "'";
        if (std::system(copy.c_str()) != 0)
            return false;
        if (symlink((binary_dir() + "/vantlet").c_str(), dir.file("vantlet.rpg").c_str()) != 0)
            return false;
        game_port = console_test_free_port();
        console_port = console_test_free_port();
        gw_port = console_test_free_port();
        write_file(dir.file("quorvex.cfg"),
                   "GAME_PORT = " + std::to_string(game_port) +
                       "\nCONSOLE_PORT = " + std::to_string(console_port) +
                       "\nGW_PORT = " + std::to_string(gw_port) +
                       "\nCONSOLE_PASSWORD = \"sesame\"\n" + extra_config);
        std::string binary = binary_dir() + "/quorvex.server";
        pid = fork();
        if (pid == 0) {
            // The log name below is relative, so the directory must change first. _exit keeps the
            // child from running the test program's exit handlers.
            if (chdir(dir.path.c_str()) != 0)
                _exit(120);
            int o = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Both streams share one open file and its offset, so neither overwrites the other.
            dup2(o, 1);
            dup2(o, 2);
            setenv("QUORVEX_PATH", lib.c_str(), 1);
            execl(binary.c_str(), binary.c_str(), (char *)nullptr);
            _exit(121);
        }
        // Ready when the status port answers: it opens after the others.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            int fd = console_test_connect(gw_port);
            if (fd >= 0) {
                close(fd);
                return true;
            }
            int status;
            // A server that dies early ends the wait at once. Clearing pid keeps the destructor
            // from signalling a number the system may have reused.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The exit status once the server has stopped by itself, -1 at the
    // time-out.
    int wait_exit(int timeout_ms = 30000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        // Without the pid check, waitpid(-1) would reap any child of the test program.
        while (pid > 0 && std::chrono::steady_clock::now() < end) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                // Death by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // The reporter and any other child the server started.
    void stop_children()
    {
        if (pid <= 0)
            return;
        std::string list = read_file("/proc/" + std::to_string(pid) + "/task/" +
                                     std::to_string(pid) + "/children");
        size_t pos = 0;
        while (pos < list.size()) {
            size_t end = list.find(' ', pos);
            if (end == std::string::npos)
                end = list.size();
            int child = std::atoi(list.substr(pos, end - pos).c_str());
            // A pid of 0 would signal the test's own process group.
            if (child > 0)
                kill(child, SIGKILL);
            pos = end + 1;
        }
    }

    ~console_test_server()
    {
        // Children go first: once the server is dead they have another parent, and its list no
        // longer names them.
        stop_children();
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};
