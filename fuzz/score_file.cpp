// Any bytes as the high-score file: listing it, the status port's report
// (which ends with that listing), and a character's death entered into it
// refuse or answer and never crash.
#include "core/status_port.h"
#include "data/paths.h"
#include "data/scores.h"
#include "player/birth.h"
#include "player/player.h"
#include "support/fuzz_fixture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::string path;
    if (path.empty()) {
        fuzz_start_game();
        path = std::string(lib_dir_data) + "/scores.raw";
        // A character to die: made and placed as a login does it.
        int32_t stats[6] = {10, 10, 10, 10, 10, 10};
        fuzz_check(login_character(1, "Acct", "Scorer", 0, 0, 0, 0, stats, nullptr));
        NumPlayers = 1;
        Players_real[1]->lev = 12;
        Players_real[1]->max_exp = 5000;
    }
    fuzz_write_file(path, data, size);

    static char text[64 * 1024];
    size_t n = dump_scores_text(text, sizeof text);
    fuzz_check(n < sizeof text);
    static char report[STATUS_REPLY_SIZE + 1];
    n = build_status_report(report, sizeof report);
    fuzz_check(n < sizeof report);
    add_death_score(1);
    fuzz_check(score_file_fd == -1);
    return 0;
}
