#include "support/game_server_process.h"

#include "support/proto_client.h"

#include "data/config.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The lowest port the kernel hands out for outgoing connections. A port the
// kernel chose for us (bind to 0) comes from that same range, so any client
// connection made meanwhile, by this test or another running beside it, may
// take it as its local port, and the server then waits for it for an hour.
int ephemeral_port_floor()
{
    int low = 32768, high = 60999;
    if (FILE *f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(f, "%d %d", &low, &high) != 2)
            low = 32768;
        std::fclose(f);
    }
    return low;
}

bool port_is_free(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    sa.sin_port = htons((uint16_t)port);
    bool ok = bind(fd, (struct sockaddr *)&sa, sizeof sa) == 0;
    close(fd);
    return ok;
}

// A claim on a port number among the test programs running side by side:
// an abstract local socket named for the port. Two of them may otherwise
// draw the same free port and start their servers on it, and the one that
// loses the bind waits for it for an hour. The kernel drops the claim when
// its socket is closed or its holder ends, so nothing is left behind.
int claim_port(int port)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    struct sockaddr_un sa = {};
    sa.sun_family = AF_UNIX;
    std::string name = "quorvex-test-port-" + std::to_string(port);
    // The leading NUL of sun_path puts the name in the abstract namespace.
    std::memcpy(sa.sun_path + 1, name.data(), name.size());
    socklen_t len = (socklen_t)(offsetof(struct sockaddr_un, sun_path) + 1 + name.size());
    if (bind(fd, (struct sockaddr *)&sa, len) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A free port below the outgoing range, so no client connection can take it
// between this pick and the server's bind. Tests running side by side draw
// from one wide band at random; each draw is claimed, then checked, at most
// 2,000 of them. The claim's socket goes into claims.
int free_loopback_port(std::vector<int> *claims)
{
    static std::mt19937 draw(std::random_device{}() ^ (unsigned)getpid());
    int high = ephemeral_port_floor() - 1;
    int low = high - 12000 < 1024 ? 1024 : high - 12000;
    if (high <= low)
        low = 20000, high = 30000;
    std::uniform_int_distribution<int> pick(low, high);
    // The last ports handed out here are not handed out again: a server given
    // the same port twice, or two servers of one test, would fight over it.
    static int recent[64];
    static size_t next_recent;
    for (int i = 0; i < 2000; i++) {
        int port = pick(draw);
        if (std::find(std::begin(recent), std::end(recent), port) != std::end(recent))
            continue;
        int claim = claim_port(port);
        if (claim < 0)
            continue;   // another test program holds it
        if (port_is_free(port)) {
            recent[next_recent++ % 64] = port;
            claims->push_back(claim);
            return port;
        }
        close(claim);
    }
    return 0;
}

// Claims the port, waiting while another test program holds it (at most two
// minutes: a test holds a default port while its server runs, for seconds);
// the claim's socket, or -1 when the wait ran out.
int claim_port_waiting(int port)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        int claim = claim_port(port);
        if (claim >= 0 || std::chrono::steady_clock::now() >= end)
            return claim;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

bool game_server_process::claim_default_ports()
{
    if (!port_claims.empty())
        return true;
    game_port = default_server_opts.game_port;
    console_port = default_server_opts.console_port;
    gw_port = default_server_opts.gw_port;
    for (int port : {game_port, console_port, gw_port}) {
        int claim = claim_port_waiting(port);
        if (claim < 0) {
            release_port_claims();
            return false;
        }
        port_claims.push_back(claim);
        if (!port_is_free(port)) {
            release_port_claims();
            return false;
        }
    }
    return true;
}

std::string game_server_process::log() const
{
    std::string all;
    for (size_t i = 1; i <= run_count; i++)
        all += read_file(dir.file("stdout-" + std::to_string(i) + ".txt"));
    return all;
}

// Polls until the text turns up after position from of what read gives.
template <typename Read>
static bool wait_for_text(Read read, const std::string &text, size_t from, int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        std::string l = read();
        if (l.size() > from && l.find(text, from) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool game_server_process::wait_for_log(const std::string &text, size_t from, int timeout_ms) const
{
    return wait_for_text([this] { return log(); }, text, from, timeout_ms);
}

bool game_server_process::wait_for_file(const std::string &path, const std::string &text,
                                        int timeout_ms) const
{
    return wait_for_text([&path] { return read_file(path); }, text, 0, timeout_ms);
}

bool game_server_process::launch()
{
    if (pid > 0)
        return false;
    if (!copied) {
        if (copy_library) {
            std::string from = library_source.empty() ? source_dir() + "/lib" : library_source;
            std::string copy = "cp -r '" + from + "' '" + dir.file("lib") + "'";
            if (std::system(copy.c_str()) != 0)
                return false;
        }
        if (symlink((binary_dir() + "/vantlet").c_str(), dir.file("vantlet.rpg").c_str()) != 0)
            return false;
        copied = true;
    }
    if (!write_config) {
        // The default ports, the same for every run of the program.
        if (port_claims.empty() && !claim_default_ports())
            return false;
    } else {
        // Fresh ports for every run: the old ones may linger after a kill.
        release_port_claims();
        game_port = free_loopback_port(&port_claims);
        console_port = free_loopback_port(&port_claims);
        gw_port = free_loopback_port(&port_claims);
    }
    if (write_config)
        write_file(dir.file("quorvex.cfg"),
                   "GAME_PORT = " + std::to_string(game_port) +
                       "\nCONSOLE_PORT = " + std::to_string(console_port) +
                       "\nGW_PORT = " + std::to_string(gw_port) +
                       "\nCONSOLE_PASSWORD = \"sesame\"\nREPORT_TO_METASERVER = false\n" +
                       extra_config);
    run_count++;
    std::string out = "stdout-" + std::to_string(run_count) + ".txt";
    std::string lib = library_env ? *library_env : dir.file("lib");
    std::string binary = binary_dir() + "/quorvex.server";
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(binary.c_str()));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        // A test killed before its clean-up (a time-out, an interrupt) takes
        // its server with it, which would otherwise run on holding its ports.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(123);
        if (chdir(dir.path.c_str()) != 0)
            _exit(120);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(o, 2);
        if (lib.empty())
            unsetenv("QUORVEX_PATH");
        else
            setenv("QUORVEX_PATH", lib.c_str(), 1);
        if (child_main) {
            child_main();
            _exit(122);
        }
        execv(binary.c_str(), argv.data());
        _exit(121);
    }
    return pid > 0;
}

bool game_server_process::start()
{
    if (!launch())
        return false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        proto_client probe;
        if (probe.connect_to(gw_port))
            return true;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int game_server_process::wait_exit(int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (pid > 0 && std::chrono::steady_clock::now() < end) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

void game_server_process::kill_now()
{
    if (pid <= 0)
        return;
    // The reporter and any other child the server started go first, while
    // they can still be found as its children.
    std::string list = read_file("/proc/" + std::to_string(pid) + "/task/" +
                                 std::to_string(pid) + "/children");
    size_t pos = 0;
    while (pos < list.size()) {
        size_t end = list.find(' ', pos);
        if (end == std::string::npos)
            end = list.size();
        int child = std::atoi(list.substr(pos, end - pos).c_str());
        if (child > 0)
            kill(child, SIGKILL);
        pos = end + 1;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

int game_server_process::console_command(int command)
{
    proto_client c;
    c.timeout_ms = 5000;
    if (!c.connect_to(console_port))
        return -1;
    packet_builder b;
    b.text("sesame").u8(command);
    uint8_t reply;
    if (!c.send(b.bytes) || !c.take_u8(&reply))
        return -1;
    return reply;
}

void game_server_process::release_port_claims()
{
    for (int fd : port_claims)
        close(fd);
    port_claims.clear();
}

game_server_process::~game_server_process()
{
    kill_now();
    release_port_claims();
}
