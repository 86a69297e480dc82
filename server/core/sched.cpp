#include "core/sched.h"

#include "core/memory.h"
#include "data/signals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <cstdio>
#include <cstdlib>
#include <sys/epoll.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

static std::vector<input_handler_type> input_handlers;

// The registered descriptors are watched by one epoll set (level-triggered,
// so a descriptor with input left unread is reported again at the next
// pass), so a pass costs what is ready, not what is open. A forked child
// shares its parent's set, so a process makes its own on first use: the
// set's mark of being this process's own is taken from a child at the fork
// (asking the system for the process id at every pass was a call into the
// kernel each time).
static int epoll_set = -1;
static bool epoll_set_ours = false;

static void forget_epoll_set_in_child()
{
    epoll_set_ours = false;
}
static std::vector<epoll_event> ready_events;

static void watch(int fd)
{
    epoll_event ev = {};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    if (epoll_ctl(epoll_set, EPOLL_CTL_ADD, fd, &ev) != 0 && errno == EEXIST)
        (void)epoll_ctl(epoll_set, EPOLL_CTL_MOD, fd, &ev);
}

// The set of this process, made (with every installed descriptor) when
// missing; -1 when the system gives none.
static int epoll_of_process()
{
    if (epoll_set >= 0 && epoll_set_ours)
        return epoll_set;
    static bool fork_handler_installed = false;
    if (!fork_handler_installed) {
        fork_handler_installed = true;
        pthread_atfork(nullptr, nullptr, forget_epoll_set_in_child);
    }
    if (epoll_set >= 0)
        close(epoll_set);
    epoll_set = epoll_create1(EPOLL_CLOEXEC);
    epoll_set_ours = epoll_set >= 0;
    if (epoll_set < 0)
        return -1;
    for (int fd = 0; fd < input_fd_limit; fd++)
        if (input_handlers[(size_t)fd].callback)
            watch(fd);
    return epoll_set;
}

int32_t input_fd_limit = 0;
volatile int32_t timer_ticks_counted = 0;
int32_t timer_ticks_handled = 0;
timer_callback_type timer_callback = nullptr;
int32_t timer_frequency = 0;
int32_t sched_running = 0;

static int polls_left = 3;
static int poll_timeout = 0;

[[noreturn]] static void sched_fatal(const char *text)
{
    write_plain_log(text);
    std::exit(1);
}

void install_input_handler(input_callback_type callback, int fd, int32_t data)
{
    char msg[80];
    if (fd < 0) {
        std::snprintf(msg, sizeof msg, "install illegal input handler fd %d", fd);
        sched_fatal(msg);
    }
    if ((size_t)fd >= input_handlers.size()) {
        try {
            input_handlers.resize((size_t)fd + 1, input_handler_type{nullptr, 0, 0});
        } catch (...) {
            std::snprintf(msg, sizeof msg, "input handler %d realloc failed", fd);
            sched_fatal(msg);
        }
    }
    input_handler_type &h = input_handlers[(size_t)fd];
    if (h.callback) {
        std::snprintf(msg, sizeof msg, "input handler %d busy", fd);
        sched_fatal(msg);
    }
    h.callback = callback;
    h.data = data;
    h.generation++;
    if (fd + 1 > input_fd_limit)
        input_fd_limit = fd + 1;
    if (epoll_set >= 0 && epoll_set_ours)
        watch(fd);
    else if (epoll_of_process() < 0)
        sched_fatal("epoll_create1");
}

void remove_input_handler(int fd)
{
    if (fd < 0) {
        char msg[80];
        std::snprintf(msg, sizeof msg, "remove illegal input handler fd %d", fd);
        sched_fatal(msg);
    }
    if ((size_t)fd >= input_handlers.size() || !input_handlers[(size_t)fd].callback)
        return;
    input_handler_type &h = input_handlers[(size_t)fd];
    h.callback = nullptr;
    h.data = 0;
    h.generation++;
    if (fd + 1 == input_fd_limit) {
        int top = fd - 1;
        while (top >= 0 && !input_handlers[(size_t)top].callback)
            top--;
        input_fd_limit = top + 1;
    }
    // A descriptor already closed has left the set by itself.
    if (epoll_set >= 0 && epoll_set_ours)
        (void)epoll_ctl(epoll_set, EPOLL_CTL_DEL, fd, nullptr);
}

bool input_handler_installed(int fd)
{
    return fd >= 0 && (size_t)fd < input_handlers.size() && input_handlers[(size_t)fd].callback;
}

static void timer_signal_handler(int)
{
    timer_ticks_counted = timer_ticks_counted + 1;
}

static void set_timer_mask(int how, int which)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGALRM);
    if (sigprocmask(how, &set, nullptr) != 0) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "sigprocmask(%d,%d)", SIGALRM, which);
        sched_fatal(msg);
    }
}

void block_timer_signal()
{
    set_timer_mask(SIG_BLOCK, 0);
}

void unblock_timer_signal()
{
    set_timer_mask(SIG_UNBLOCK, 1);
}

void start_interval_timer()
{
    block_timer_signal();
    struct sigaction act = {};
    act.sa_handler = timer_signal_handler;
    sigemptyset(&act.sa_mask);
    sigaddset(&act.sa_mask, SIGALRM);
    act.sa_flags = 0; // no SA_RESTART: a waiting poll() returns at every tick
    if (sigaction(SIGALRM, &act, nullptr) != 0)
        sched_fatal("sigaction SIGALRM");
    if (timer_frequency <= 0) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "illegal timer frequency: %ld", (long)timer_frequency);
        sched_fatal(msg);
    }
    struct itimerval it = {};
    // One tick a second is a whole second: tv_usec must stay below a million.
    long usec = 1000000L / timer_frequency;
    it.it_interval.tv_sec = it.it_value.tv_sec = usec / 1000000;
    it.it_interval.tv_usec = it.it_value.tv_usec = usec % 1000000;
    if (usec == 0)
        it.it_value.tv_usec = it.it_interval.tv_usec = 1;
    if (setitimer(ITIMER_REAL, &it, nullptr) != 0)
        sched_fatal("setitimer");
    timer_ticks_handled = timer_ticks_counted;
    unblock_timer_signal();
}

void install_timer_tick(timer_callback_type callback, int32_t frequency)
{
    timer_callback = callback;
    timer_frequency = frequency;
    start_interval_timer();
}

void sched_pass()
{
    // Signals that only set a flag are acted on here, between two passes.
    process_pending_signals();
    if (polls_left == 0 && timer_ticks_handled < timer_ticks_counted) {
        polls_left = 3;
        poll_timeout = 0;
        if (timer_callback)
            timer_callback();
        // Of N pending ticks two turns run in all: this one and, after the
        // next polling passes, one more. Game time slows under load.
        timer_ticks_handled++;
        while (timer_ticks_handled + 1 < timer_ticks_counted)
            timer_ticks_handled++;
        return;
    }

    int set = epoll_of_process();
    if (set < 0)
        sched_fatal("epoll_create1");
    if (ready_events.size() < 64)
        ready_events.resize(64);
    int n = epoll_wait(set, ready_events.data(), (int)ready_events.size(), poll_timeout);
    if (n < 0) {
        if (errno == EINTR) {
            polls_left = 0;
            poll_timeout = -1;
            return;
        }
        int err = errno;
        panic_save_all();
        std::printf("Errno: %d\n", err);
        core("sched select error");
    }
    if (n == 0) {
        polls_left = 0;
        poll_timeout = -1;
        return;
    }

    // Walk a snapshot: a handler may install or remove descriptors.
    struct ready_type {
        int fd;
        uint32_t generation;
    };
    static std::vector<ready_type> ready;
    ready.clear();
    for (int i = 0; i < n; i++) {
        int fd = ready_events[(size_t)i].data.fd;
        if (fd >= 0 && fd < input_fd_limit)
            ready.push_back(ready_type{fd, input_handlers[(size_t)fd].generation});
    }
    // Highest descriptor first, as the handlers have always been called.
    std::sort(ready.begin(), ready.end(),
              [](const ready_type &a, const ready_type &b) { return a.fd > b.fd; });
    // A full batch: more may be ready than were reported; room for them next time.
    if ((size_t)n == ready_events.size() && ready_events.size() < 8192)
        ready_events.resize(ready_events.size() * 2);
    int called = 0;
    for (const ready_type &r : ready) {
        if (called >= n)
            break;
        const input_handler_type &h = input_handlers[(size_t)r.fd];
        if (!h.callback || h.generation != r.generation)
            continue;
        called++;
        h.callback(r.fd, h.data);
    }
    if (polls_left > 0)
        polls_left--;
    if (polls_left == 0)
        poll_timeout = -1;
}

void sched()
{
    if (sched_running)
        sched_fatal("sched already running");
    sched_running = 1;
    polls_left = 3;
    poll_timeout = 0;
    while (sched_running)
        sched_pass();
    std::exit(1);
}

void sched_reset()
{
    input_handlers.clear();
    if (epoll_set >= 0 && epoll_set_ours)
        close(epoll_set);
    epoll_set = -1;
    input_fd_limit = 0;
    timer_ticks_counted = 0;
    timer_ticks_handled = 0;
    timer_callback = nullptr;
    polls_left = 3;
    poll_timeout = 0;
}

void become_background_thread()
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    struct sched_param none = {};
    (void)pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
}
