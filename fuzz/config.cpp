#include "data/config.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/time.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static char path[] = "/tmp/quorvex-fuzz-cfg-XXXXXX";
    static bool made = false;
    if (!made) {
        int fd = mkstemp(path);
        if (fd < 0)
            return 0;
        close(fd);
        std::atexit([] { unlink(path); });
        set_config_file_path(path);
        made = true;
    }
    FILE *fp = std::fopen(path, "wb");
    if (!fp)
        return 0;
    std::fwrite(data, 1, size, fp);
    std::fclose(fp);

    if (!read_config_file())
        std::abort();
    // The tick rate divides a second: it must never be below one.
    if (cfg.fps < 1)
        std::abort();
    struct itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    reset_server_opts();
    return 0;
}
