#include "data/save_queue.h"

#include "core/log.h"
#include "core/sched.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <time.h>
#include <unistd.h>

// Set by the fatal-signal path; read by the writer before every step that
// changes what a file's name holds.
static std::atomic<bool> halted{false};
// True while the writer thread is inside a file's write.
static std::atomic<bool> writer_busy{false};

// ---------------------------------------------------------------------------
// One file, the safe way.

// Makes the directory entry of a rename last across a crash.
static void sync_directory_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)fsync(fd);
    close(fd);
}

// Writes all of bytes to fd; the errno of the failure, or 0.
static int write_all(int fd, const std::vector<uint8_t> &bytes)
{
    size_t done = 0;
    // Every round writes at least one byte or fails; an interrupted write is
    // tried again, a bounded number of times in a row.
    int interrupted = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += (size_t)n;
            interrupted = 0;
            continue;
        }
        if (n < 0 && errno == EINTR && ++interrupted < 100)
            continue;
        return n < 0 ? errno : EIO;
    }
    return 0;
}

// The write itself; the writer thread passes stop_when_halted so that a
// fatal signal's panic save, which writes the newest files itself, is never
// overtaken by an older one.
static bool put_in_place(const save_file_type &file, bool stop_when_halted)
{
    const char *name = file.path.c_str();
    std::string new_name = file.path + ".new";
    (void)unlink(new_name.c_str());
    int fd = open(new_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        server_log("Cannot create %s (error %d); %s is kept as it was\n", new_name.c_str(), errno,
                   name);
        return false;
    }
    // The old file is replaced only by a new one known to be whole on disk:
    // written, synced and closed, then moved over the old one in a single
    // rename.
    int err = write_all(fd, file.bytes);
    if (!err && fsync(fd) != 0)
        err = errno;
    if (close(fd) != 0 && !err)
        err = errno;
    if (err) {
        server_log("Cannot write %s (error %d); %s is kept as it was\n", new_name.c_str(), err,
                   name);
        (void)unlink(new_name.c_str());
        return false;
    }
    if (stop_when_halted && halted.load())
        return false;
    if (!file.keep_old.empty()) {
        // A hard link made before the rename, so at every moment the file's
        // own name holds a whole file.
        (void)unlink(file.keep_old.c_str());
        if (link(name, file.keep_old.c_str()) != 0 && errno != ENOENT)
            server_log("Cannot keep the previous %s as %s (error %d)\n", name,
                       file.keep_old.c_str(), errno);
    }
    if (std::rename(new_name.c_str(), name) != 0) {
        server_log("Cannot move %s into place (error %d); %s is kept as it was\n",
                   new_name.c_str(), errno, name);
        (void)unlink(new_name.c_str());
        return false;
    }
    sync_directory_of(file.path);
    return true;
}

bool write_save_file(const save_file_type &file)
{
    return put_in_place(file, false);
}

// ---------------------------------------------------------------------------
// The queue and its writer.

namespace {

struct queue_sync_type {
    std::mutex lock;
    std::condition_variable ready;   // to the writer: a file waits, or stop
    std::condition_variable done;    // from the writer: a file was finished
};
// On the heap, so that a forked child can take fresh ones: the parent's
// carry the waits of threads the child does not have.
queue_sync_type *queue_sync = new queue_sync_type;
queue_sync_type *parent_sync = nullptr;
std::deque<save_file_type> waiting;
std::string in_progress;              // path of the file the writer holds
bool writer_started = false;
bool writer_stop = false;
bool writer_held = false;             // hold_save_writer: start no file
bool failed_since_wait = false;
std::thread *writer = nullptr;        // never destroyed while it runs
std::thread *parent_writer = nullptr; // in a forked child: the parent's, kept, never joined
pthread_t writer_id;

void writer_loop()
{
    // Signals are for the game loop's thread: the handlers of the game run
    // there, never in the middle of a write of this one.
    become_background_thread();
    std::unique_lock<std::mutex> hold(queue_sync->lock);
    for (;;) {
        queue_sync->ready.wait(
            hold, [] { return writer_stop || (!waiting.empty() && !writer_held); });
        if (waiting.empty())
            return;
        if (halted.load())
            return;
        save_file_type file = std::move(waiting.front());
        waiting.pop_front();
        in_progress = file.path;
        writer_busy.store(true);
        hold.unlock();
        bool ok = put_in_place(file, true);
        hold.lock();
        in_progress.clear();
        if (halted.load()) {
            // Stopped before its rename: the fatal-signal path writes it
            // with the rest of the queue, in its place at the front.
            if (!ok)
                waiting.push_front(std::move(file));
            writer_busy.store(false);
            return;
        }
        writer_busy.store(false);
        if (!ok)
            failed_since_wait = true;
        queue_sync->done.notify_all();
    }
}

// A forked child has no writer thread: the files queued before the fork are
// the parent's to write, and a queue of the child's own starts a new writer.
void prepare_fork()
{
    queue_sync->lock.lock();
}

void after_fork_parent()
{
    queue_sync->lock.unlock();
}

void after_fork_child()
{
    waiting.clear();
    in_progress.clear();
    writer_started = false;
    writer_stop = false;
    writer_held = false;
    parent_writer = writer;   // the parent's thread object; not ours to join
    writer = nullptr;
    writer_busy.store(false);
    parent_sync = queue_sync;   // held locked by the fork; never used again
    queue_sync = new queue_sync_type;
}

// With the queue's lock held.
void start_writer()
{
    if (writer_started)
        return;
    static bool registered = false;
    if (!registered) {
        registered = true;
        pthread_atfork(prepare_fork, after_fork_parent, after_fork_child);
        std::atexit(stop_save_writer);
    }
    writer = new std::thread(writer_loop);
    writer_id = writer->native_handle();
    writer_started = true;
}

save_file_type *waiting_file(const std::string &path)
{
    for (save_file_type &f : waiting)
        if (f.path == path)
            return &f;
    return nullptr;
}

}  // namespace

// At exit the queue is written out first, so an orderly stop loses nothing.
void stop_save_writer()
{
    if (halted.load())
        return;
    {
        std::lock_guard<std::mutex> hold(queue_sync->lock);
        if (!writer_started)
            return;
        writer_stop = true;
        // A stop writes the queue even while the writer is held.
        writer_held = false;
    }
    queue_sync->ready.notify_all();
    writer->join();
    std::lock_guard<std::mutex> hold(queue_sync->lock);
    delete writer;
    writer = nullptr;
    writer_started = false;
    writer_stop = false;
}

void queue_save_file(save_file_type &&file)
{
    if (halted.load()) {
        (void)put_in_place(file, false);
        return;
    }
    std::lock_guard<std::mutex> hold(queue_sync->lock);
    if (save_file_type *older = waiting_file(file.path)) {
        // Its place in the queue stays; its bytes are the newest now.
        *older = std::move(file);
        return;
    }
    start_writer();
    waiting.push_back(std::move(file));
    queue_sync->ready.notify_one();
}

// Takes the bytes of the file at path out of the queue (into *taken when
// given, and then true) and waits until the writer holds no write of it.
static bool take_from_queue(const std::string &path, save_file_type *taken)
{
    std::unique_lock<std::mutex> hold(queue_sync->lock);
    bool found = false;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (it->path != path) {
            ++it;
            continue;
        }
        if (taken)
            *taken = std::move(*it);
        found = true;
        it = waiting.erase(it);
    }
    queue_sync->done.wait(hold, [&] { return in_progress != path; });
    return found && taken != nullptr;
}

bool write_save_file_after_queue(save_file_type &&file)
{
    if (!halted.load())
        (void)take_from_queue(file.path, nullptr);
    return put_in_place(file, false);
}

void hold_save_writer(bool hold)
{
    {
        std::lock_guard<std::mutex> hold_lock(queue_sync->lock);
        writer_held = hold;
    }
    queue_sync->ready.notify_all();
}

void forget_queued_save(const std::string &path)
{
    if (!halted.load())
        (void)take_from_queue(path, nullptr);
}

bool write_queued_save_now(const std::string &path)
{
    if (halted.load())
        return true;
    save_file_type file;
    if (!take_from_queue(path, &file))
        return true;
    return put_in_place(file, false);
}

bool wait_for_saves()
{
    if (halted.load())
        return false;
    std::unique_lock<std::mutex> hold(queue_sync->lock);
    queue_sync->done.wait(hold, [] { return waiting.empty() && in_progress.empty(); });
    bool ok = !failed_since_wait;
    failed_since_wait = false;
    return ok;
}

int saves_pending()
{
    std::lock_guard<std::mutex> hold(queue_sync->lock);
    return (int)waiting.size() + (in_progress.empty() ? 0 : 1);
}

void halt_save_writer_for_signal()
{
    halted.store(true);
    struct timespec ms = {0, 1000000};
    // A fault inside the writer itself must not wait for itself.
    if (!(writer_busy.load() && pthread_equal(pthread_self(), writer_id))) {
        // A sync may take long on a slow disk; five seconds are waited at most.
        for (int i = 0; i < 5000 && writer_busy.load(); i++)
            nanosleep(&ms, nullptr);
        if (writer_busy.load())
            server_log("The save writer is still busy; the panic save goes on\n");
    }
    // The files still waiting are written here, oldest first, before the
    // panic save writes anything newer: among them are the last saves of
    // characters who have left. The lock is only tried: the signal may have
    // come while this very thread held it (a try then fails, as it does for
    // any held lock), and the writer holds it for moments only.
    bool taken = false;
    for (int i = 0; i < 1000 && !(taken = queue_sync->lock.try_lock()); i++)
        nanosleep(&ms, nullptr);
    if (!taken) {
        server_log("The save writer's queue could not be taken; its files are not written\n");
        return;
    }
    for (const save_file_type &file : waiting)
        (void)put_in_place(file, false);
    waiting.clear();
    queue_sync->lock.unlock();
}

bool save_writer_halted()
{
    return halted.load();
}
