#include "data/config.h"
#include "support/fuzz_fixture.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/time.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::string path;
    if (path.empty()) {
        fuzz_quiet_log();
        // A rate line starts the tick timer, which the target stops after
        // each input: its signals stay pending instead of interrupting the
        // run thousands of times a second.
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        sigprocmask(SIG_BLOCK, &alarm, nullptr);
        path = fuzz_scratch_dir() + "/fuzz.cfg";
        set_config_file_path(path.c_str());
    }
    fuzz_write_file(path, data, size);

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
