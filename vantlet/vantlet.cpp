// vantlet: passes the server's one-line report file "metadata" to the
// metaserver: once at start, every 15 seconds, on SIGUSR1, and once more on
// SIGTERM before it exits. It never reads an answer.
//
// The signal handlers only set flags. Both signals stay blocked except while
// the program waits, so a report is never interrupted; a signal that arrives
// during a report is handled as soon as the report is done.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef QUORVEX_META_HOST
#define QUORVEX_META_HOST "127.0.0.1"
#endif

static const int META_PORT = 8800;
static const int REPORT_INTERVAL = 15;
static const char *meta_host = QUORVEX_META_HOST;

static volatile sig_atomic_t report_requested = 0;
static volatile sig_atomic_t close_requested = 0;

// A connected socket, -1 on failure, -2 when the attempt was interrupted.
static int meta_connect(int port, const char *host)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    struct addrinfo hints = {}, *found = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
        std::fprintf(stderr, "Couldnt convert %s\n", host);
        close(s);
        return -1;
    }
    struct sockaddr_in addr;
    std::memcpy(&addr, found->ai_addr, sizeof addr);
    freeaddrinfo(found);
    addr.sin_port = htons((uint16_t)port);
    if (connect(s, (struct sockaddr *)&addr, sizeof addr) == 0)
        return s;
    int err = errno;
    std::fprintf(stderr, "Couldnt connect to %s, %d\n", host, port);
    std::fprintf(stderr, "errno: %d\n", err);
    close(s);
    return err == EINTR ? -2 : -1;
}

static void send_meta_report()
{
    int s;
    while ((s = meta_connect(META_PORT, meta_host)) == -2)
        ;
    if (s < 0)
        return;
    FILE *f = std::fopen("metadata", "r");
    if (f) {
        static char line[16384];
        bool ok = true;
        while (ok && std::fgets(line, sizeof line, f)) {
            size_t len = std::strlen(line), put = 0;
            while (put < len) {
                // MSG_NOSIGNAL: a metaserver that hung up ends this report,
                // not the program.
                ssize_t n = send(s, line + put, len - put, MSG_NOSIGNAL);
                if (n <= 0) {
                    ok = false;
                    break;
                }
                put += (size_t)n;
            }
        }
        std::fclose(f);
    }
    close(s);
}

static void meta_signal_handler(int sig)
{
    if (sig == SIGTERM)
        close_requested = 1;
    else if (sig == SIGUSR1)
        report_requested = 1;
}

// Reports asked for by signals; true when one was sent.
static bool handle_signals()
{
    if (close_requested) {
        std::fprintf(stderr, "Meta client closing\n");
        send_meta_report();
        std::exit(0);
    }
    if (report_requested) {
        report_requested = 0;
        send_meta_report();
        return true;
    }
    return false;
}

static int meta_client_main(int argc, char **argv)
{
    if (argc == 2)
        meta_host = argv[1];
    std::printf("Corvane meta client started\n");
    std::fflush(stdout);

    sigset_t reporting, waiting;
    sigemptyset(&reporting);
    sigaddset(&reporting, SIGUSR1);
    sigaddset(&reporting, SIGTERM);
    sigprocmask(SIG_BLOCK, &reporting, &waiting);
    sigdelset(&waiting, SIGUSR1);
    sigdelset(&waiting, SIGTERM);

    send_meta_report();

    std::signal(SIGINT, SIG_IGN);
    struct sigaction act = {};
    act.sa_handler = meta_signal_handler;
    sigemptyset(&act.sa_mask);
    sigaction(SIGUSR1, &act, nullptr);
    sigaction(SIGTERM, &act, nullptr);

    for (;;) {
        // The pause: signals are let in only here.
        struct timespec left = {REPORT_INTERVAL, 0};
        int r = ppoll(nullptr, 0, &left, &waiting);
        if (r < 0 && errno == EINTR)
            handle_signals();
        // A pause cut short by a signal ends like a full one: the regular
        // report follows the signal's own.
        send_meta_report();
        handle_signals();
    }
}

int main(int argc, char **argv)
{
    return meta_client_main(argc, argv);
}
