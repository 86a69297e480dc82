// Any bytes as the server state file: the reader refuses or reads them, and
// never crashes, loops or reads out of bounds. Each input is read in a child,
// so what one file leaves in the world never meets the next one.
#include "data/server_state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    pid_t pid = fork();
    if (pid < 0)
        return 0;
    if (pid == 0) {
        alarm(60);
        FILE *fp = fmemopen(const_cast<uint8_t *>(data), size ? size : 1, "rb");
        if (!fp)
            _exit(0);
        if (!size)
            std::fgetc(fp);
        uint8_t version[3];
        (void)read_server_file(fp, version);
        std::fclose(fp);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    return 0;
}
