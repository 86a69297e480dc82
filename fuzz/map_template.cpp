// Any bytes as a map template, drawn onto a level in memory with the game's
// own features, monsters and objects: the legend, the includes, the map rows
// and the placement lines refuse or draw, never crash or draw off the level.
// What was placed on the level goes after every input and its grids are
// cleared; the level itself stays, as a fresh one would cost a large
// allocation, its page faults and a save of the sector's guild halls.
#include "core/memory.h"
#include "core/rand.h"
#include "data/init.h"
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
#include <optional>
#include <string>

namespace {

// The fixture's own scans are no code under test: without coverage counters
// and comparison tracing they cost a fraction and add no noise.
#if defined(__clang__)
#define FIXTURE_SCAN __attribute__((no_sanitize("coverage")))
#else
#define FIXTURE_SCAN
#endif

// Whether a grid holds anything: a cleared grid is zero in all its bytes.
FIXTURE_SCAN bool grid_touched(const grid_cell_type *g)
{
    const uint64_t *w = (const uint64_t *)(const void *)g;
    static_assert(sizeof(grid_cell_type) == 2 * sizeof(uint64_t), "a grid is two words");
    return (w[0] | w[1]) != 0;
}

// A row of cleared grids, to compare a level's rows with: the C library's
// comparison reads a row many words at a time, where a loop of ours (each
// load checked by the address sanitizer) took a twentieth of an input.
const grid_cell_type cleared_row[MAX_WID] = {};

FIXTURE_SCAN bool row_touched(const grid_cell_type *row)
{
    return std::memcmp(row, cleared_row, sizeof cleared_row) != 0;
}

// The sight bitmap of a level whose grids all hold feature 0, as
// alloc_level_cave made it.
uint64_t fresh_sight[CAVE_SIGHT_BYTES / sizeof(uint64_t)];

// The level as alloc_level_cave leaves it: every grid zero, nothing hung on
// one. An input writes a few hundred of the level's 13,068 grids, most of
// them in its area (the objects and monsters it places may land
// beyond), so only the grids that hold anything are cleared; the bitmap
// must then be the fresh one again.
FIXTURE_SCAN void clear_level(const worldpos *w)
{
    clear_level_monsters(w);
    wipe_level_objects(w);
    level_cave cave = find_level_cave(w);
    for (int y = 0; y < MAX_HGT; y++) {
        if (!row_touched(cave[y]))
            continue;
        for (int x = 0; x < MAX_WID; x++) {
            if (!grid_touched(&cave[y][x]))
                continue;
            while (cave[y][x].specials)
                remove_grid_special(&cave[y][x], cave[y][x].specials);
            clear_grid(cave, y, x);
        }
    }
    fuzz_check(std::memcmp(level_sight_bits(cave), fresh_sight, sizeof fresh_sight) == 0);
}

// The random generator as the set-up left it: every input starts from it,
// so that an input places the same whatever ran before it and a finding
// comes back when its input is run alone.
struct {
    uint8_t quick;
    uint32_t value;
    uint32_t table[RAND_DEG];
    uint16_t index;
} rand_start;

void keep_rand()
{
    rand_start.quick = Rand_quick;
    rand_start.value = Rand_value;
    std::memcpy(rand_start.table, Rand_table, sizeof Rand_table);
    rand_start.index = Rand_index;
}

void restore_rand()
{
    Rand_quick = rand_start.quick;
    Rand_value = rand_start.value;
    std::memcpy(Rand_table, rand_start.table, sizeof Rand_table);
    Rand_index = rand_start.index;
}

// The game data holds still through every input, as it does while a floor
// is made: what the placements work out from it alone (the artifacts and
// egos each kind can become, the kinds a generation filter surely refuses,
// the egos that fit each race) is kept from one input to the next. One
// input in 64 (by its length) places without, as a template loaded outside
// a floor's making does, so both ways stay within reach.
std::optional<game_data_fixed_scope> fixed_data;

void hold_fixed_data(bool hold)
{
    if (hold && !fixed_data)
        fixed_data.emplace();
    else if (!hold)
        fixed_data.reset();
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
        // The start seeded the generator from the clock; a fixed seed makes
        // the inputs do the same in every process.
        rand_seed_table(1);
        keep_rand();
    }
    restore_rand();
    fuzz_write_file(path, data, size);

    // A wilderness sector away from the town, so nothing else is on it.
    worldpos w = {0, 0, 0};
    if (!find_level_cave(&w)) {
        alloc_level_cave(&w);
        std::memcpy(fresh_sight, level_sight_bits(find_level_cave(&w)), sizeof fresh_sight);
    }
    // Into the smallest area a caller gives (an arrival at the shores, an
    // administrator's map) for one input in eight (by its length), into a
    // quarter of it for the others: every line and every clipping path is
    // the same as on a whole level, and a template that fills its area with
    // random monsters and objects (most of an input's time: each is the
    // level's own draw and placement) costs a fraction of the time.
    int row = 0, col = 0;
    hold_fixed_data(size % 64 != 0);
    bool caller_area = size % 8 == 3;
    load_map_template("fuzz.txt", &w, &row, &col, caller_area ? 21 : 11, caller_area ? 67 : 33, true);
    fuzz_check(row >= 0 && col == 0);
    clear_level(&w);
    return 0;
}
