// The load driver: a server with N walking bot clients on loopback, measured.
//
//   quorvex_load [--clients 1,50,200] [--seconds 60] [--lib DIR]
//
// For each client count a fresh server is made in a temporary run directory
// (a copy of the library tree, free loopback ports, no metaserver report). The
// server runs in a child process of this program with the real start-up and
// scheduler; only the game tick is wrapped so that its time can be taken. The
// parent logs the bots in one after the other, then lets them walk in random
// directions for the given time and prints one line per client count:
// the tick's p50, p99 and maximum time, the longest gap between the starts of
// two ticks (60 ticks a second leave 16.7 ms), the dropped ticks per minute, the
// server's resident memory and the bytes the server sent per client and
// second. Every loop here is bounded in count and time.
#include "support/proto_client.h"

#include "core/connection.h"
#include "core/log.h"
#include "core/maintenance.h"
#include "core/memory.h"
#include "core/net_server.h"
#include "core/runlevel.h"
#include "core/sched.h"
#include "core/sockbuf.h"
#include "core/startup.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/init.h"
#include "data/paths.h"
#include "data/signals.h"
#include "player/player.h"
#include "script/script_calls.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using steady = std::chrono::steady_clock;

namespace {

int free_port()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (struct sockaddr *)&sa, sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(fd, (struct sockaddr *)&sa, &len);
    close(fd);
    return ntohs(sa.sin_port);
}

// ---------------------------------------------------------------------------
// The server side (child process).

std::vector<double> tick_ms;   // durations of the measured ticks
bool measuring = false;
int32_t handled_at_start = 0, ticks_run = 0;
int result_fd = -1;

double longest_gap_ms = 0;   // between the starts of two measured ticks
steady::time_point last_tick_start;

void timed_tick()
{
    auto t0 = steady::now();
    if (measuring && ticks_run > 0)
        longest_gap_ms = std::max(longest_gap_ms,
                                  std::chrono::duration<double, std::milli>(t0 - last_tick_start).count());
    last_tick_start = t0;
    game_tick();
    if (measuring) {
        tick_ms.push_back(std::chrono::duration<double, std::milli>(steady::now() - t0).count());
        ticks_run++;
    }
}

long status_kb(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0)
            kb = std::atol(line + n);
    std::fclose(f);
    return kb;
}

// The parent's orders: 'S' starts the measurement, 'E' ends it, sends the
// figures and stops the server; the end of the pipe stops it too.
void control_input(int fd, int32_t)
{
    char c = 0;
    ssize_t n = read(fd, &c, 1);
    if (n == 1 && c == 'S') {
        tick_ms.clear();
        tick_ms.reserve(1 << 16);
        ticks_run = 0;
        longest_gap_ms = 0;
        handled_at_start = timer_ticks_handled;
        measuring = true;
        return;
    }
    if (n == 1 && c == 'E') {
        std::vector<double> t = tick_ms;
        std::sort(t.begin(), t.end());
        auto at = [&](double q) { return t.empty() ? 0.0 : t[(size_t)(q * (double)(t.size() - 1))]; };
        long dropped = (long)(timer_ticks_handled - handled_at_start) - ticks_run;
        char out[512];
        int len = std::snprintf(out, sizeof out, "%zu %.3f %.3f %.3f %ld %ld %ld %d %.3f\n", t.size(),
                                at(0.50), at(0.99), t.empty() ? 0.0 : t.back(), dropped,
                                status_kb("VmRSS:"), status_kb("VmHWM:"), (int)NumPlayers, longest_gap_ms);
        if (write(result_fd, out, (size_t)len) != len)
            _exit(3);
    }
    _exit(0);
}

[[noreturn]] void run_server(const std::string &dir, int control, int result)
{
    if (chdir(dir.c_str()) != 0)
        _exit(120);
    int o = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(o, 2);
    setenv("QUORVEX_PATH", (dir + "/lib").c_str(), 1);
    result_fd = result;

    program_name = "quorvex.server";
    umask(022);
    build_lib_paths_from_environment();
    char path[1024];
    std::snprintf(path, sizeof path, "%s/quorvex.log", lib_dir_data);
    log_open_at(path);
    std::snprintf(path, sizeof path, "%s/quorvex.rfe", lib_dir_data);
    open_rfe_file(path);
    build_version_strings();
    install_signal_handlers();
    read_config_at_startup(nullptr);
    alloc_player_table();
    init_game_data();

    // The server's own start, with the timed tick in place of the plain one.
    if (!prepare_world(false))
        quit_program("broken server savefile(s)");
    open_server_sockets();
    if (setup_net_server() == -1)
        quit_program("Couldn't set up net server");
    expire_inactive_characters();
    house_maintenance();
    cfg.runlevel = RUNLEVEL_NORMAL;
    install_input_handler(control_input, control, 0);
    install_timer_tick(timed_tick, cfg.fps);
    script_server_startup();
    sched();
}

// ---------------------------------------------------------------------------
// The client side (this process).

struct bot_type {
    proto_client c;
    bool playing = false;
    uint64_t bytes = 0;
    steady::time_point next_step;
};

// Reads what has come without waiting; false when the server closed.
bool drain(bot_type &b, bool count)
{
    char buf[65536];
    for (int i = 0; i < 64; i++) {
        ssize_t n = recv(b.c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            if (count)
                b.bytes += (uint64_t)n;
            continue;
        }
        if (n == 0)
            return false;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    return true;
}

// Sends due walk steps and reads every bot's output once.
void service(std::vector<bot_type> &bots, std::mt19937 &rng, bool count, int *lost)
{
    static const int dirs[8] = {1, 2, 3, 4, 6, 7, 8, 9};
    auto now = steady::now();
    for (bot_type &b : bots) {
        if (!b.playing)
            continue;
        if (!drain(b, count)) {
            b.playing = false;
            (*lost)++;
            continue;
        }
        if (now >= b.next_step) {
            packet_builder p;
            p.u8(70).u8(dirs[rng() % 8]);
            if (!b.c.send(p.bytes)) {
                b.playing = false;
                (*lost)++;
                continue;
            }
            // A few steps a second, like a player on the keys.
            b.next_step = now + std::chrono::milliseconds(150 + (int)(rng() % 100));
        }
    }
}

// Names of letters only, distinct for every bot: Walker, Walkerb, ...
std::string bot_letters(int i)
{
    std::string s;
    for (int k = i; k > 0; k /= 26)
        s.push_back((char)('a' + k % 26));
    return s;
}

bool enter(bot_type &b, int port, int i)
{
    std::string user = "walker" + bot_letters(i);
    std::string nick = "Walker" + bot_letters(i);
    std::string name = nick;
    uint8_t choice;
    std::string reply;
    b.c.timeout_ms = 20000;
    return b.c.connect_to(port) && b.c.open_account(user, nick, "walk-pw") &&
           b.c.send(login_packet(name)) && b.c.read_choice(&choice) && b.c.send(play_packet()) &&
           b.c.take(3, &reply) && reply == std::string("\x02\x03\x7a", 3);
}

struct run_result {
    bool ok = false;
    std::string why;
    int entered = 0, lost = 0;
    size_t ticks = 0;
    double p50 = 0, p99 = 0, max = 0;
    long dropped = 0, rss_kb = 0, hwm_kb = 0;
    int players = 0;
    double bytes_per_client_s = 0;
    double login_s = 0;
    double gap = 0;
};

run_result run_once(const std::string &lib, int clients, int seconds)
{
    run_result r;
    char tmpl[] = "/tmp/quorvex-load-XXXXXX";
    if (!mkdtemp(tmpl)) {
        r.why = "no temporary directory";
        return r;
    }
    std::string dir = tmpl;
    std::string copy = "cp -r '" + lib + "' '" + dir + "/lib'";
    if (std::system(copy.c_str()) != 0) {
        r.why = "the library tree could not be copied";
        return r;
    }
    int game_port = free_port();
    std::string cfgtext = "GAME_PORT = " + std::to_string(game_port) +
                          "\nCONSOLE_PORT = " + std::to_string(free_port()) +
                          "\nGW_PORT = " + std::to_string(free_port()) +
                          "\nREPORT_TO_METASERVER = false\n";
    FILE *f = std::fopen((dir + "/quorvex.cfg").c_str(), "w");
    if (!f) {
        r.why = "no configuration file";
        return r;
    }
    std::fputs(cfgtext.c_str(), f);
    std::fclose(f);

    int control[2], result[2];
    if (pipe(control) != 0 || pipe(result) != 0) {
        r.why = "no pipes";
        return r;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(control[1]);
        close(result[0]);
        run_server(dir, control[0], result[1]);
    }
    close(control[0]);
    close(result[1]);

    auto stop = [&]() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (!r.ok) {
            // The end of the server's log tells why a run failed.
            std::string tail = "tail -n 8 '" + dir + "/stdout.txt' >&2";
            if (std::system(tail.c_str()) != 0)
                std::fprintf(stderr, "no server log\n");
        }
        std::string rm = "rm -rf '" + dir + "'";
        if (std::system(rm.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    };

    // Ready when the game port takes a connection.
    bool ready = false;
    for (auto end = steady::now() + std::chrono::seconds(120); steady::now() < end;) {
        proto_client probe;
        if (probe.connect_to(game_port)) {
            ready = true;
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            r.why = "the server stopped during start-up (see its log)";
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ready) {
        r.why = "the server did not open its game port";
        stop();
        return r;
    }

    std::mt19937 rng(12345);
    std::vector<bot_type> bots(clients);
    auto login_start = steady::now();
    for (int i = 0; i < clients; i++) {
        if (!enter(bots[i], game_port, i)) {
            r.why = "bot " + std::to_string(i) + " could not enter the game";
            stop();
            return r;
        }
        bots[i].playing = true;
        bots[i].next_step = steady::now();
        r.entered++;
        service(bots, rng, false, &r.lost);
    }
    r.login_s = std::chrono::duration<double>(steady::now() - login_start).count();

    if (write(control[1], "S", 1) != 1) {
        r.why = "the server stopped";
        stop();
        return r;
    }
    auto start = steady::now();
    auto end = start + std::chrono::seconds(seconds);
    while (steady::now() < end) {
        std::vector<pollfd> fds;
        for (bot_type &b : bots)
            if (b.playing)
                fds.push_back({b.c.fd, POLLIN, 0});
        poll(fds.data(), (nfds_t)fds.size(), 20);
        service(bots, rng, true, &r.lost);
    }
    double elapsed = std::chrono::duration<double>(steady::now() - start).count();

    if (write(control[1], "E", 1) != 1) {
        r.why = "the server stopped before the end";
        stop();
        return r;
    }
    std::string line;
    char buf[512];
    for (auto until = steady::now() + std::chrono::seconds(30); steady::now() < until;) {
        struct pollfd p = {result[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        ssize_t n = read(result[0], buf, sizeof buf);
        if (n <= 0)
            break;
        line.append(buf, (size_t)n);
        if (line.find('\n') != std::string::npos)
            break;
    }
    close(control[1]);
    close(result[0]);
    if (std::sscanf(line.c_str(), "%zu %lf %lf %lf %ld %ld %ld %d %lf", &r.ticks, &r.p50, &r.p99,
                    &r.max, &r.dropped, &r.rss_kb, &r.hwm_kb, &r.players, &r.gap) != 9) {
        r.why = "the server sent no figures";
        stop();
        return r;
    }
    uint64_t total = 0;
    for (bot_type &b : bots)
        total += b.bytes;
    r.bytes_per_client_s = (double)total / clients / elapsed;
    r.dropped = (long)((double)r.dropped * 60.0 / elapsed + 0.5);
    r.ok = true;
    stop();
    return r;
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<int> counts = {1, 50, 200};
    int seconds = 60;
    std::string lib = QUORVEX_SOURCE_DIR "/lib";
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--clients" && i + 1 < argc) {
            counts.clear();
            std::string list = argv[++i];
            for (size_t pos = 0; pos < list.size();) {
                size_t comma = list.find(',', pos);
                if (comma == std::string::npos)
                    comma = list.size();
                int n = std::atoi(list.substr(pos, comma - pos).c_str());
                if (n < 1 || n > 1000) {
                    std::fprintf(stderr, "client counts run from 1 to 1000\n");
                    return 2;
                }
                counts.push_back(n);
                pos = comma + 1;
            }
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
            if (seconds < 1 || seconds > 3600) {
                std::fprintf(stderr, "the walk lasts 1 to 3600 seconds\n");
                return 2;
            }
        } else if (a == "--lib" && i + 1 < argc) {
            lib = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--clients 1,50,200] [--seconds 60] [--lib DIR]\n",
                         argv[0]);
            return 2;
        }
    }
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("%7s %7s %9s %9s %9s %9s %12s %9s %9s %14s\n", "clients", "ticks", "p50 ms", "p99 ms",
                "max ms", "gap ms", "dropped/min", "RSS MiB", "peak MiB", "B/client/s");
    int failures = 0;
    for (int n : counts) {
        run_result r = run_once(lib, n, seconds);
        if (!r.ok) {
            std::printf("%7d  failed: %s\n", n, r.why.c_str());
            failures++;
            continue;
        }
        std::printf("%7d %7zu %9.3f %9.3f %9.3f %9.1f %12ld %9.1f %9.1f %14.0f\n", n, r.ticks,
                    r.p50, r.p99, r.max, r.gap, r.dropped, r.rss_kb / 1024.0, r.hwm_kb / 1024.0,
                    r.bytes_per_client_s);
        if (r.lost || r.players != n)
            std::printf("        %d of %d bots lost their connection; %d players at the end\n",
                        r.lost, n, r.players);
        std::fflush(stdout);
    }
    return failures ? 1 : 0;
}
