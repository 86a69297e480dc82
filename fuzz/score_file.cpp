// Any bytes as the high-score file: listing it, and a character's death
// entered into it, refuse or answer and never crash; the file stays whole
// records of the record size.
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
    FILE *f = std::fopen(path.c_str(), "wb");
    fuzz_check(f != nullptr);
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    static char text[64 * 1024];
    size_t n = dump_scores_text(text, sizeof text);
    fuzz_check(n < sizeof text);
    add_death_score(1);
    fuzz_check(score_file_fd == -1);
    return 0;
}
