// Any bytes as a map template, drawn onto a level in memory with the game's
// own features, monsters and objects: the legend, the includes, the map rows
// and the placement lines refuse or draw, never crash or draw off the level.
// What was placed on the level goes after every input and its grids are
// cleared; the level itself stays, as a fresh one would cost a large
// allocation, its page faults and a save of the sector's guild halls.
#include "core/memory.h"
#include "data/map_template.h"
#include "data/paths.h"
#include "monster/monster.h"
#include "object/object.h"
#include "support/fuzz_fixture.h"
#include "world/cave.h"
#include "world/grid_special.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The level as alloc_level_cave leaves it: every grid zero, nothing hung on
// one.
void clear_level(const worldpos *w)
{
    clear_level_monsters(w);
    wipe_level_objects(w);
    level_cave cave = find_level_cave(w);
    for (int y = 0; y < MAX_HGT; y++) {
        for (int x = 0; x < MAX_WID; x++)
            while (cave[y][x].specials)
                remove_grid_special(&cave[y][x], cave[y][x].specials);
        for (int x = 0; x < MAX_WID; x++)
            clear_grid(cave, y, x);
    }
}

}  // namespace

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

    // A wilderness sector away from the town, so nothing else is on it.
    worldpos w = {0, 0, 0};
    alloc_level_cave(&w);
    // Into the smallest area a caller gives (an arrival at the shores, an
    // administrator's map): every line and every clipping path is the same as
    // on a whole level, and a template that fills its area with random
    // monsters and objects costs a ninth of the time.
    int row = 0, col = 0;
    load_map_template("fuzz.txt", &w, &row, &col, 21, 67, true);
    fuzz_check(row >= 0 && col == 0);
    clear_level(&w);
    return 0;
}
