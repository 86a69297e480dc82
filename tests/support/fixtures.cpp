#include "support/fixtures.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

temp_dir::temp_dir()
{
    const char *base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quorvex-test-XXXXXX";
    char *made = mkdtemp(tmpl.data());
    if (!made) {
        std::perror("mkdtemp");
        std::abort();
    }
    path = made;
}

temp_dir::~temp_dir()
{
    std::string cmd = "rm -rf '" + path + "'";
    if (std::system(cmd.c_str()) != 0)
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
    char out_name[] = "/tmp/quorvex-child-out-XXXXXX";
    char err_name[] = "/tmp/quorvex-child-err-XXXXXX";
    int out_fd = mkstemp(out_name), err_fd = mkstemp(err_name);
    pid_t pid = fork();
    if (pid == 0) {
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
    unlink(out_name);
    unlink(err_name);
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
