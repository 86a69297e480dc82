#include "support/fixtures.h"

#include "data/save_queue.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <vector>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Every temporary directory still in use, with the process that made it. A
// test that fails by a crash, a sanitizer report or a signal never reaches the
// destructors, so the process removes its own on the way out as well; a forked
// child that inherited the list leaves its parent's directories alone.
struct live_dir_type {
    pid_t owner;
    std::string path;
};

// Never destroyed: the exit handler that reads it may run after static destructors.
static std::vector<live_dir_type> &live_temp_dirs()
{
    static auto *dirs = new std::vector<live_dir_type>;
    return *dirs;
}

static int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path) == 0 ? 0 : -1;
}

bool remove_tree(const std::string &path)
{
    return nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS) == 0 || errno == ENOENT;
}

static void remove_live_temp_dirs()
{
    pid_t self = getpid();
    for (const live_dir_type &d : live_temp_dirs())
        if (d.owner == self)
            remove_tree(d.path);
}

static void remove_on_signal(int sig)
{
    remove_live_temp_dirs();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Present when the build has a sanitizer: it calls back before the report ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

static void watch_for_abnormal_exit()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::atexit(remove_live_temp_dirs);
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT})
        std::signal(sig, remove_on_signal);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(remove_live_temp_dirs);
}

static void forget_temp_dir(const std::string &path)
{
    auto &dirs = live_temp_dirs();
    pid_t self = getpid();
    for (auto it = dirs.begin(); it != dirs.end(); ++it)
        if (it->owner == self && it->path == path) {
            dirs.erase(it);
            return;
        }
}

std::string temp_base()
{
    const char *base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

temp_dir::temp_dir()
{
    std::string tmpl = temp_base() + "/quorvex-test-XXXXXX";
    char *made = mkdtemp(tmpl.data());
    if (!made) {
        std::perror("mkdtemp");
        std::abort();
    }
    path = made;
    watch_for_abnormal_exit();
    live_temp_dirs().push_back({getpid(), path});
}

temp_dir::~temp_dir()
{
    // Saves still with the save writer may be bound for this tree: they land
    // before it goes, and never in a tree half removed.
    (void)wait_for_saves();
    forget_temp_dir(path);
    if (!remove_tree(path))
        std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

static std::string slurp_fd(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, (size_t)n);
    close(fd);
    return s;
}

child_result run_in_child(const std::function<void()> &fn)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // The child's temporary files go in a directory of the parent's, removed
    // after the child ended however it ended: a child that stops with _exit
    // or a crash runs none of its destructors.
    temp_dir scratch;
    int out_fd = open(scratch.file("out").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    int err_fd = open(scratch.file("err").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    std::string child_tmp = scratch.file("tmp");
    mkdir(child_tmp.c_str(), 0700);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", child_tmp.c_str(), 1);
        setenv("TEST_TMPDIR", child_tmp.c_str(), 1);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        fn();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    child_result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    lseek(out_fd, 0, SEEK_SET);
    lseek(err_fd, 0, SEEK_SET);
    r.out = slurp_fd(out_fd);
    r.err = slurp_fd(err_fd);
    return r;
}

// The writing end of the sign pipe, in a child of kill_child_after_its_sign.
static int sign_fd = -1;

void tell_parent()
{
    if (sign_fd < 0)
        return;
    char one = 1;
    if (write(sign_fd, &one, 1) != 1)
        _exit(124);
    close(sign_fd);
    sign_fd = -1;
}

bool kill_child_after_its_sign(const std::function<void()> &fn, int delay_ms)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        sign_fd = fds[1];
        fn();
        _exit(0);
    }
    close(fds[1]);
    char sign;
    bool told = read(fds[0], &sign, 1) == 1;
    close(fds[0]);
    if (told)
        usleep((useconds_t)delay_ms * 1000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return told && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void write_file(const std::string &path, const std::string &text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

std::string source_dir()
{
    return QUORVEX_SOURCE_DIR;
}

std::string binary_dir()
{
    return QUORVEX_BINARY_DIR;
}
