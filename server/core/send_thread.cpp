#include "core/send_thread.h"

#include "core/connection.h"
#include "core/sched.h"
#include "core/sock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

struct send_slot {
    int32_t fd = -1;          // -1: detached
    std::string waiting;      // bytes not yet given to the kernel
    size_t in_flight = 0;     // bytes of a send in progress (the thread's own copy)
    int error = 0;            // errno of a failed send, for the next flush
    bool queued = false;      // in the thread's list of slots to send
    sockbuf_io_type io{};
};

// All of it lives on the heap and is never freed: the thread may still run
// while the program's static objects are destroyed at exit.
struct send_state {
    std::mutex lock;
    std::condition_variable ready;  // the thread has work, or is to stop
    std::condition_variable done;   // a send finished
    std::vector<send_slot> slots;
    std::vector<int32_t> queue;     // slots with waiting bytes, in order
    std::vector<int32_t> stalled;   // slots whose socket took not all: tried each tick
    bool stop = false;
    bool idle = true;
    bool batching = false;          // the tick's flush: one wake at its end
    bool woken_in_batch = false;
    std::thread *thread = nullptr;
};

send_state *state = nullptr;
send_state *parent_state = nullptr;   // a forked child's: the parent's thread, not ours
std::atomic<bool> halted{false};

// One send of the bytes, an interrupted one tried again a bounded number of
// times; the bytes taken, or -1 with errno set.
int32_t send_once(int32_t fd, const char *bytes, size_t count)
{
    for (int interrupted = 0;; interrupted++) {
        int32_t n = socket_send(fd, bytes, (int32_t)count);
        if (n >= 0 || errno != EINTR || interrupted >= 100)
            return n;
    }
}

void send_loop()
{
    become_background_thread();
    std::string sending;
    std::vector<int32_t> batch;
    std::unique_lock<std::mutex> hold(state->lock);
    for (;;) {
        state->idle = true;
        state->done.notify_all();
        state->ready.wait(hold, [] { return state->stop || !state->queue.empty(); });
        if (state->queue.empty())
            break;
        state->idle = false;
        batch.clear();
        batch.swap(state->queue);
        for (int32_t ind : batch) {
            send_slot &s = state->slots[(size_t)ind];
            s.queued = false;
            if (s.fd < 0 || s.error || s.waiting.empty())
                continue;
            sending.swap(s.waiting);
            s.in_flight = sending.size();
            int32_t fd = s.fd;
            hold.unlock();
            int32_t n = send_once(fd, sending.data(), sending.size());
            int err = errno;
            hold.lock();
            s.in_flight = 0;
            if (n < 0 && err != EAGAIN && err != EWOULDBLOCK) {
                s.error = err ? err : EIO;
                s.waiting.clear();
            } else {
                // What the socket did not take goes first at the next try:
                // the next flush, or the next tick's.
                size_t taken = n > 0 ? (size_t)n : 0;
                if (taken < sending.size()) {
                    s.waiting.insert(0, sending, taken, std::string::npos);
                    state->stalled.push_back(ind);
                }
            }
            sending.clear();
            state->done.notify_all();
        }
    }
}

// The write buffer's flush: the bytes join the slot's waiting ones.
int32_t slot_send(void *context, int32_t sock, const uint8_t *bytes, int32_t count)
{
    send_slot *s = (send_slot *)context;
    // A slot of a parent process (this one was forked) is not this thread's.
    if (!state || halted.load() || s < state->slots.data() ||
        s >= state->slots.data() + state->slots.size())
        return socket_send(sock, bytes, count);
    // The tick's flush never waits for the thread: when the lock stays taken
    // (the thread was stopped by the scheduler while holding it) the bytes
    // stay in the write buffer for the next tick, as with a full socket.
    // Other flushes (a reply to input, a login step) wait for it.
    std::unique_lock<std::mutex> hold(state->lock, std::try_to_lock);
    for (int tries = 0; !hold.owns_lock() && tries < 200; tries++)
        hold.try_lock();
    if (!hold.owns_lock()) {
        if (state->batching) {
            errno = EAGAIN;
            return -1;
        }
        hold.lock();
    }
    if (s->error) {
        errno = s->error;
        return -1;
    }
    if (count < 0) {
        errno = EINVAL;
        return -1;
    }
    size_t held = s->waiting.size() + s->in_flight;
    if (held >= (size_t)WRITE_BUF_SIZE) {
        errno = EAGAIN;
        return -1;
    }
    size_t take = (size_t)count;
    if (take > (size_t)WRITE_BUF_SIZE - held)
        take = (size_t)WRITE_BUF_SIZE - held;
    s->waiting.append((const char *)bytes, take);
    if (!s->queued) {
        s->queued = true;
        state->queue.push_back((int32_t)(s - state->slots.data()));
        if (state->batching)
            state->woken_in_batch = true;
        else if (state->idle)
            state->ready.notify_one();
    }
    return (int32_t)take;
}

// A forked child has no send thread: it sends directly.
void forget_state_in_child()
{
    parent_state = state;
    state = nullptr;
}

void stop_at_exit()
{
    if (!state || halted.load() || !state->thread)
        return;
    drain_send_thread();
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->stop = true;
    }
    state->ready.notify_all();
    state->thread->join();
    delete state->thread;
    state->thread = nullptr;
}

}  // namespace

void start_send_thread()
{
    if (state || max_connections <= 0)
        return;
    state = new send_state;
    state->slots.resize((size_t)max_connections);
    for (send_slot &s : state->slots) {
        s.io.send = slot_send;
        s.io.context = &s;
    }
    state->thread = new std::thread(send_loop);
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(stop_at_exit);
        pthread_atfork(nullptr, nullptr, forget_state_in_child);
    }
}

void attach_send_slot(int32_t ind, sockbuf_type *write_buf)
{
    if (!state || halted.load() || ind < 0 || (size_t)ind >= state->slots.size())
        return;
    std::unique_lock<std::mutex> hold(state->lock);
    send_slot &s = state->slots[(size_t)ind];
    state->done.wait(hold, [&] { return s.in_flight == 0; });
    s.fd = write_buf->sock;
    s.waiting.clear();
    s.error = 0;
    sockbuf_set_io(write_buf, &s.io);
}

void settle_send_slot(int32_t ind, sockbuf_type *write_buf)
{
    if (!state || ind < 0 || (size_t)ind >= state->slots.size())
        return;
    send_slot &s = state->slots[(size_t)ind];
    if (write_buf->io != &s.io)
        return;
    sockbuf_set_io(write_buf, nullptr);
    if (halted.load())
        return;
    std::string rest;
    int32_t fd;
    {
        std::unique_lock<std::mutex> hold(state->lock);
        state->done.wait(hold, [&] { return s.in_flight == 0; });
        rest.swap(s.waiting);
        fd = s.fd;
        s.fd = -1;
        s.error = 0;
    }
    if (fd >= 0 && !rest.empty())
        (void)send_once(fd, rest.data(), rest.size());
}

void begin_send_batch()
{
    if (!state || halted.load())
        return;
    std::lock_guard<std::mutex> hold(state->lock);
    state->batching = true;
    state->woken_in_batch = false;
}

void end_send_batch()
{
    if (!state || halted.load())
        return;
    bool wake;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->batching = false;
        wake = state->woken_in_batch;
        for (int32_t ind : state->stalled) {
            send_slot &s = state->slots[(size_t)ind];
            if (s.queued || s.fd < 0 || s.waiting.empty())
                continue;
            s.queued = true;
            state->queue.push_back(ind);
            wake = true;
        }
        state->stalled.clear();
    }
    if (wake)
        state->ready.notify_one();
}

void drain_send_thread()
{
    if (!state || halted.load())
        return;
    std::unique_lock<std::mutex> hold(state->lock);
    state->done.wait_for(hold, std::chrono::seconds(2),
                         [] { return state->queue.empty() && state->idle; });
}

void halt_send_thread_for_signal()
{
    halted.store(true);
}
