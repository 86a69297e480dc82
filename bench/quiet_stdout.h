// Standard output sent to /dev/null while one of these lives: generation
// that logs its searches (the very great objects) echoes them there, which
// would swamp a benchmark's report.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

struct quiet_stdout {
    int saved_out = -1, null_fd = -1;
    quiet_stdout()
    {
        std::fflush(stdout);
        saved_out = dup(1);
        null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0)
            dup2(null_fd, 1);
    }
    ~quiet_stdout()
    {
        std::fflush(stdout);
        if (saved_out >= 0) {
            dup2(saved_out, 1);
            close(saved_out);
        }
        if (null_fd >= 0)
            close(null_fd);
    }
    quiet_stdout(const quiet_stdout &) = delete;
    quiet_stdout &operator=(const quiet_stdout &) = delete;
};
