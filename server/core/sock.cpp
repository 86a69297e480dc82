/*
 * Wraps IPv4 sockets for the server: listening, connecting, accepting, options, sending and
 * receiving, and finding host names. Name lookups can block for long, so they run on detached
 * helper threads and the caller waits only for a set time. Opening and connecting report the
 * failed step in socket_error, with the system's reason in errno where a system call failed.
 * Accepting, receiving a datagram and asking for a peer all write last_peer_address, and
 * reply_to_peer sends to whatever it holds, so a reply must come before another such call changes
 * it.
 */
#include "core/sock.h"

#include "core/format.h"
#include "core/memory.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

// Written only when open_listen_socket or connect_tcp fails and not reset on success, so it means
// something only right after one of them returned -1.
int32_t socket_error = 0;
// Shared by the peer functions without a lock. The lookup helper threads do not touch it, as they
// work on a copy of the address.
struct sockaddr_in last_peer_address = {};
// Bounds the wait for an outgoing connection; a value of 0 or less counts as 1 second.
int32_t socket_timeout_seconds = 10;
int32_t socket_timeout_microseconds = 0;
// How long a caller waits for one lookup. Finding the local host name can take two lookups, so up
// to twice this.
int32_t socket_lookup_timeout_ms = 2000;
struct linger linger_setting = {1, 300};

// Copies text into out, cut to capacity - 1 characters and terminated.
static void copy_cut(char *out, size_t capacity, const char *text)
{
    // A capacity of 0 must be refused first, because capacity - 1 would wrap round to a huge
    // unsigned number and disable the cut.
    if (!out || capacity == 0)
        return;
    size_t n = std::strlen(text);
    if (n > capacity - 1)
        n = capacity - 1;
    std::memmove(out, text, n);
    out[n] = '\0';
}

// Closes a descriptor without disturbing errno, so callers can still report
// why the step before failed.
static void close_keeping_errno(int fd)
{
    int saved = errno;
    close(fd);
    errno = saved;
}

// ---------------------------------------------------------------------------
// Bounded name lookups.

namespace {

// Owned jointly by the waiting caller and the helper thread through a shared_ptr, so either may
// finish first and the last one frees it. The question is filled in before the thread starts; the
// answer is written under the lock.
struct lookup_job {
    std::mutex lock;
    std::condition_variable finished;
    // Tells a real finish from a spurious wake-up, and lets the caller see an answer that came
    // before it began to wait.
    bool done = false;
    bool reverse = false;
    std::string host;         // forward: the name asked for
    struct in_addr address{}; // reverse: the address asked for; forward: the first answer
    bool found = false;
    std::string name;         // forward: the official name; reverse: the host name
};

// Counts helpers still running, including those whose caller has given up, so a slow name server
// cannot pile up threads without end.
std::atomic<int> pending_lookups{0};

// The blocking call is made without the lock. A waiter must take the lock again when its time runs
// out, so holding it here would make the caller wait for the whole lookup.
void run_lookup(const std::shared_ptr<lookup_job> &job)
{
    bool found = false;
    struct in_addr address = job->address;
    std::string name;
    if (!job->reverse) {
        struct addrinfo hints = {};
        // Restricted to IPv4, the only family these sockets use; naming a socket type keeps the
        // same address from being listed once per type.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_CANONNAME;
        struct addrinfo *answer = nullptr;
        if (getaddrinfo(job->host.c_str(), nullptr, &hints, &answer) == 0 && answer) {
            // The first IPv4 entry wins. The official name is read from the head of the list, the
            // only entry that carries it, and falls back to the name asked for.
            for (struct addrinfo *a = answer; a; a = a->ai_next) {
                if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(struct sockaddr_in)) {
                    address = ((struct sockaddr_in *)a->ai_addr)->sin_addr;
                    found = true;
                    break;
                }
            }
            name = answer->ai_canonname ? answer->ai_canonname : job->host;
        }
        if (answer)
            freeaddrinfo(answer);
    } else {
        struct sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr = job->address;
        char host[NI_MAXHOST];
        // NI_NAMEREQD makes an address without a name fail, instead of coming back as dotted text
        // that would pass for a host name.
        if (getnameinfo((struct sockaddr *)&sa, sizeof sa, host, sizeof host, nullptr, 0,
                        NI_NAMEREQD) == 0) {
            name = host;
            found = true;
        }
    }
    std::lock_guard<std::mutex> guard(job->lock);
    // Answer and done flag are set under one lock, so a waiter that sees done also sees the
    // complete answer.
    job->found = found;
    job->address = address;
    job->name = std::move(name);
    job->done = true;
    pending_lookups--;
    job->finished.notify_all();
}

// Runs the lookup on a helper thread and waits at most the lookup bound. A
// lookup that is still running afterwards finishes on its own and is ignored.
bool bounded_lookup(const std::shared_ptr<lookup_job> &job)
{
    // At the limit the lookup fails at once without waiting, which callers cannot tell from a name
    // that was not found.
    if (pending_lookups.load() >= MAX_PENDING_LOOKUPS)
        return false;
    // Counted before the thread starts, because a fast helper could otherwise lower the counter
    // before it was raised.
    pending_lookups++;

    // The helper must never take the scheduler's timer signal.
    sigset_t all, old;
    // A new thread inherits its creator's signal mask, so signals are blocked just around the
    // creation and the caller's old mask is put back afterwards.
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    bool started = true;
    try {
        std::thread(run_lookup, job).detach();
    } catch (...) {
        // std::thread throws when no thread can be created. run_lookup will not lower the counter
        // then, so that is done below.
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (!started) {
        pending_lookups--;
        return false;
    }

    // Without this a bound of 0 or less would give the helper no time at all to answer.
    int32_t bound = socket_lookup_timeout_ms > 0 ? socket_lookup_timeout_ms : 1;
    std::unique_lock<std::mutex> guard(job->lock);
    job->finished.wait_for(guard, std::chrono::milliseconds(bound), [&] { return job->done; });
    // Read while the lock is still held. After a timeout done is false and the caller leaves; the
    // helper's own reference keeps the job alive until it ends.
    return job->done && job->found;
}

} // namespace

// Resolves a dotted address directly, a name through a bounded lookup. The
// official name of the answer goes to official when asked for.
static bool resolve_host(const char *host, struct in_addr *out, std::string *official)
{
    if (!host || !*host)
        return false;
    // Dotted text needs no thread and no waiting, and it serves as its own official name.
    if (inet_pton(AF_INET, host, out) == 1) {
        if (official)
            *official = host;
        return true;
    }
    auto job = std::make_shared<lookup_job>();
    job->host = host;
    // Success means the helper has finished writing, so the job's fields can be read below without
    // the lock.
    if (!bounded_lookup(job))
        return false;
    *out = job->address;
    if (official)
        *official = job->name;
    return true;
}

static bool reverse_lookup(struct in_addr address, std::string *name)
{
    // The same bounded path with the question turned round: address in, host name out.
    auto job = std::make_shared<lookup_job>();
    job->reverse = true;
    job->address = address;
    if (!bounded_lookup(job))
        return false;
    *name = job->name;
    return true;
}

// ---------------------------------------------------------------------------
// Stream sockets.

int32_t open_listen_socket(int32_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        socket_error = SOCKET_ERROR_CREATE;
        return -1;
    }
    int one = 1;
    // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);

    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    sa.sin_port = htons((uint16_t)port);
    // The range is checked because the cast to 16 bits would wrap: 65537 would quietly become port
    // 1. Port 0 is allowed and lets the system choose, after which socket_port tells the number.
    if (port < 0 || port > 65535 || bind(fd, (struct sockaddr *)&sa, sizeof sa) < 0) {
        if (port < 0 || port > 65535)
            errno = EINVAL;
        close_keeping_errno(fd);
        socket_error = SOCKET_ERROR_BIND;
        return -1;
    }
    if (listen(fd, 5) < 0) {
        close_keeping_errno(fd);
        socket_error = SOCKET_ERROR_LISTEN;
        return -1;
    }
    return fd;
}

int32_t socket_port(int32_t fd)
{
    struct sockaddr_in sa = {};
    socklen_t len = sizeof sa;
    // Returns the local port in host byte order, or 0 when the descriptor cannot be queried.
    if (getsockname(fd, (struct sockaddr *)&sa, &len) < 0)
        return 0;
    return ntohs(sa.sin_port);
}

// Waits for a non-blocking connect to finish, at most socket_timeout_seconds.
static bool finish_connect(int fd)
{
    using clock = std::chrono::steady_clock;
    // A fixed deadline on the steady clock: changes of the system time do not move it, and waits
    // interrupted by signals do not add up beyond it.
    auto deadline = clock::now() + std::chrono::seconds(socket_timeout_seconds > 0 ? socket_timeout_seconds : 1);
    for (int tries = 0; tries < 10000; tries++) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) {
            errno = ETIMEDOUT;
            return false;
        }
        struct pollfd p = {fd, POLLOUT, 0};
        int r = poll(&p, 1, (int)left);
        // A signal only ends this poll, not the connection attempt, so the remaining time is
        // worked out again and the wait goes on.
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        // A descriptor turns writable when the connect fails as well as when it succeeds; SO_ERROR
        // tells which, and its value becomes errno for the caller.
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0)
            return false;
        if (err) {
            errno = err;
            return false;
        }
        return true;
    }
    errno = ETIMEDOUT;
    return false;
}

int32_t connect_tcp(const char *host, int32_t port)
{
    struct in_addr address;
    if (!resolve_host(host, &address, nullptr)) {
        socket_error = SOCKET_ERROR_LOOKUP;
        return -1;
    }
    // Non-blocking so that connect returns at once and the wait can be bounded by finish_connect
    // instead of the system's much longer timeout.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        socket_error = SOCKET_ERROR_CREATE;
        return -1;
    }
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr = address;
    sa.sin_port = htons((uint16_t)port);
    bool ok = port >= 0 && port <= 65535;
    // EINPROGRESS and EINTR both mean the attempt goes on in the background, so they lead to the
    // bounded wait; any other error is final.
    if (!ok)
        errno = EINVAL;
    else if (connect(fd, (struct sockaddr *)&sa, sizeof sa) < 0)
        ok = (errno == EINPROGRESS || errno == EINTR) && finish_connect(fd);
    // The descriptor is handed back blocking, as callers expect of a connect.
    if (ok) {
        int flags = fcntl(fd, F_GETFL);
        ok = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    }
    if (!ok) {
        close_keeping_errno(fd);
        socket_error = SOCKET_ERROR_CONNECT;
        return -1;
    }
    return fd;
}

int32_t accept_socket(int32_t fd)
{
    struct sockaddr_in sa = {};
    socklen_t len = sizeof sa;
    // The new socket does not take over non-blocking mode from the listening one on Linux, so
    // callers that need it must set it themselves.
    int s = accept4(fd, (struct sockaddr *)&sa, &len, SOCK_CLOEXEC);
    // A failed accept keeps the previous peer address.
    if (s >= 0)
        last_peer_address = sa;
    return s;
}

int32_t set_socket_linger(int32_t fd)
{
    return setsockopt(fd, SOL_SOCKET, SO_LINGER, &linger_setting, sizeof linger_setting);
}

int32_t set_receive_buffer(int32_t fd, int32_t bytes)
{
    int value = bytes;
    return setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &value, sizeof value);
}

int32_t set_send_buffer(int32_t fd, int32_t bytes)
{
    int value = bytes;
    return setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &value, sizeof value);
}

int32_t set_no_delay(int32_t fd, int32_t flag)
{
    int value = flag;
    return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

int32_t set_non_blocking(int32_t fd, int32_t flag, int line)
{
    int value = flag ? 1 : 0;
    // The line number is supplied by the caller and only ends up in the log, to show which call
    // failed.
    if (ioctl(fd, FIONBIO, &value) != 0) {
        char text[160];
        format_to_buffer(text, sizeof text, "ioctl FIONBIO failed in socklib line %d: %s", line,
                         std::strerror(errno));
        write_plain_log(text);
        return -1;
    }
    return 0;
}

int32_t set_close_on_exec(int32_t fd, int32_t flag)
{
    int flags = fcntl(fd, F_GETFD);
    if (flags < 0)
        return -1;
    // The current flags are read and written back with one bit changed, so other descriptor flags
    // survive.
    flags = flag ? (flags | FD_CLOEXEC) : (flags & ~FD_CLOEXEC);
    return fcntl(fd, F_SETFD, flags) < 0 ? -1 : 0;
}

int32_t take_socket_error(int32_t fd)
{
    int err = 0;
    socklen_t len = sizeof err;
    // Fetching the pending error also clears it in the kernel. A return of 0 only means the query
    // worked; the error itself is in errno, where 0 stands for none.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0)
        return -1;
    errno = err;
    return 0;
}

int32_t receive_datagram(int32_t fd, void *block, int32_t capacity)
{
    if (capacity < 0) {
        errno = EINVAL;
        return -1;
    }
    // Cleared first so that after a failed receive the old sender is not left behind as the target
    // for a reply.
    std::memset(&last_peer_address, 0, sizeof last_peer_address);
    struct sockaddr_in sa = {};
    socklen_t len = sizeof sa;
    ssize_t n = recvfrom(fd, block, (size_t)capacity, 0, (struct sockaddr *)&sa, &len);
    // The address is kept only when the kernel filled one in. A count of 0 can be an empty
    // datagram, so it still records its sender.
    if (n >= 0 && len >= sizeof(sa_family_t))
        last_peer_address = sa;
    return (int32_t)n;
}

int32_t reply_to_peer(int32_t fd, const void *bytes, int32_t count)
{
    if (count < 0) {
        errno = EINVAL;
        return -1;
    }
    return (int32_t)sendto(fd, bytes, (size_t)count, MSG_NOSIGNAL,
                           (const struct sockaddr *)&last_peer_address, sizeof last_peer_address);
}

int32_t socket_receive(int32_t fd, void *block, int32_t capacity)
{
    if (capacity < 0) {
        errno = EINVAL;
        return -1;
    }
    // On a stream, 0 means the peer has closed its side, while -1 leaves the reason in errno.
    return (int32_t)recv(fd, block, (size_t)capacity, 0);
}

int32_t socket_send(int32_t fd, const void *bytes, int32_t count)
{
    if (count < 0) {
        errno = EINVAL;
        return -1;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE
    // that could end the process. Fewer bytes than asked for may be taken, so callers check the
    // count.
    return (int32_t)send(fd, bytes, (size_t)count, MSG_NOSIGNAL);
}

// Records the descriptor's peer in last_peer_address when it has one.
static void note_peer(int32_t fd)
{
    struct sockaddr_in sa = {};
    socklen_t len = sizeof sa;
    // A descriptor without a peer leaves the recorded address alone, so for an unconnected
    // datagram socket the functions below describe the last sender.
    if (getpeername(fd, (struct sockaddr *)&sa, &len) == 0 && sa.sin_family == AF_INET)
        last_peer_address = sa;
}

const char *peer_address_text(int32_t fd)
{
    // One buffer for all calls: the next call overwrites the text, so a caller that needs it
    // longer must copy it.
    static char text[INET_ADDRSTRLEN];
    note_peer(fd);
    if (!inet_ntop(AF_INET, &last_peer_address.sin_addr, text, sizeof text))
        copy_cut(text, sizeof text, "0.0.0.0");
    return text;
}

const char *peer_host_name(int32_t fd)
{
    static char text[NI_MAXHOST];
    note_peer(fd);
    std::string name;
    // May wait up to the lookup bound; an address without a name, or a lookup that takes too long,
    // gives the dotted address instead.
    if (reverse_lookup(last_peer_address.sin_addr, &name)) {
        copy_cut(text, sizeof text, name.c_str());
        return text;
    }
    if (!inet_ntop(AF_INET, &last_peer_address.sin_addr, text, sizeof text))
        copy_cut(text, sizeof text, "0.0.0.0");
    return text;
}

int32_t peer_port(int32_t fd)
{
    note_peer(fd);
    return ntohs(last_peer_address.sin_port);
}

int32_t close_socket(int32_t fd)
{
    // A lingering close waits, even on a non-blocking socket, until the peer
    // has taken everything still queued or the linger time is over: one
    // client that stopped reading would hold the whole game still for up to
    // five minutes. Without lingering the close returns at once and the
    // kernel goes on sending what is queued. (Not a socket: nothing to do.)
    struct linger off = {0, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    return close(fd);
}

// ---------------------------------------------------------------------------
// The machine's own name.

bool append_resolver_domain(char *out, size_t capacity, const char *path)
{
    // out must already hold a terminated name, as the domain is added behind it.
    if (!out || capacity == 0)
        return false;
    FILE *f = std::fopen(path, "r");
    if (!f)
        return false;
    char line[257];
    bool appended = false;
    while (std::fgets(line, sizeof line, f)) {
        char *save = nullptr;
        // Only a line whose first word is exactly "domain" counts, and the first such line with a
        // value ends the search.
        char *first = strtok_r(line, " \t\r\n", &save);
        if (!first || std::strcmp(first, "domain") != 0)
            continue;
        char *domain = strtok_r(nullptr, " \t\r\n", &save);
        if (!domain)
            continue;
        size_t used = std::strlen(out);
        std::string tail = std::string(".") + domain;
        // The added part is cut to the room left: "host" in 8 bytes has space for three more
        // characters, so ".example" makes "host.ex".
        if (used < capacity - 1)
            copy_cut(out + used, capacity - used, tail.c_str());
        appended = true;
        break;
    }
    std::fclose(f);
    return appended;
}

void local_host_name(char *out, size_t capacity)
{
    if (!out || capacity == 0)
        return;
    // A name given in the environment is taken as it is, with no lookup.
    if (const char *given = std::getenv("QUORVEX_HOST")) {
        copy_cut(out, capacity, given);
        return;
    }
    char machine[256];
    if (gethostname(machine, sizeof machine) != 0)
        machine[0] = '\0';
    // gethostname need not terminate a name it had to cut, so the last byte is set in any case.
    machine[sizeof machine - 1] = '\0';
    // The plain machine name is stored before any lookup, so out holds a usable result if a later
    // step fails.
    copy_cut(out, capacity, machine);

    struct in_addr address;
    std::string official;
    if (!machine[0] || !resolve_host(machine, &address, &official))
        return;
    copy_cut(out, capacity, official.c_str());
    // A dot is taken as the sign of a full name. Without one, the reverse name is tried, and then
    // the resolver's domain is appended.
    if (std::strchr(out, '.'))
        return;

    std::string reverse;
    // A reverse name without a dot would be no better than the one already stored, so it is passed
    // over.
    if (reverse_lookup(address, &reverse) && reverse.find('.') != std::string::npos) {
        copy_cut(out, capacity, reverse.c_str());
        return;
    }
    append_resolver_domain(out, capacity, "/etc/resolv.conf");
}

bool resolve_host_address(const char *host, struct in_addr *out)
{
    return resolve_host(host, out, nullptr);
}
