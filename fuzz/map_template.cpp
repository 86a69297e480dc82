// Any bytes as a map template, drawn onto a level in memory with the game's
// own features, monsters and objects: the legend, the includes, the map rows
// and the placement lines refuse or draw, never crash or draw off the level.
// The level and what was placed on it go after every input.
#include "core/memory.h"
#include "data/map_template.h"
#include "data/paths.h"
#include "monster/monster.h"
#include "object/object.h"
#include "support/fuzz_fixture.h"
#include "world/cave.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::string path;
    if (path.empty()) {
        fuzz_start_game();
        // Templates are read from the game directory: here, the scratch one,
        // where an include finds only the input itself.
        fuzz_clear_scratch("game");
        string_release(lib_dir_game);
        lib_dir_game = string_duplicate((fuzz_scratch_dir() + "/game").c_str());
        path = fuzz_scratch_dir() + "/game/fuzz.txt";
    }
    fuzz_write_file(path, data, size);

    // A dungeon floor away from the town, so nothing else is on it.
    worldpos w = {0, 0, 0};
    alloc_level_cave(&w);
    int row = 0, col = 0;
    load_map_template("fuzz.txt", &w, &row, &col, MAX_HGT, MAX_WID, true);
    fuzz_check(row >= 0 && col == 0);
    clear_level_monsters(&w);
    wipe_level_objects(&w);
    free_level_cave(&w);
    return 0;
}
