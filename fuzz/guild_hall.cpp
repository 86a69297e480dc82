// Any bytes as a guild hall's interior file, read onto the hall's grids of a
// level in memory and written back: features and door codes read and written
// in the hall's own outline never crash or leave it. The hall is a traced
// (polygon) house of a guild on a level of its own.
#include "data/guild_hall.h"
#include "data/paths.h"
#include "object/house.h"
#include "support/fuzz_fixture.h"
#include "world/cave.h"

#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace {

const worldpos HALL_LEVEL = {0, 0, 0};
// A 5 by 5 outline: (column step, row step) pairs ended by (0, 0).
int8_t outline[] = {4, 0, 0, 4, -4, 0, 0, -4, 0, 0};
house_owner_type guild = {1, 1, OT_GUILD, 0, 0, 0};
char path[4096];
house_type *hall = nullptr;

void set_up_once()
{
    fuzz_start_game();
    alloc_level_cave(&HALL_LEVEL);
    // A fresh world has no house table yet: the hall is its only house.
    static house_type table[1];
    fuzz_check(num_houses == 0 && houses == nullptr);
    houses = table;
    house_alloc = 1;
    hall = &houses[num_houses++];
    std::memset(hall, 0, sizeof *hall);
    hall->x = 20;
    hall->y = 20;
    hall->dx = 2;
    hall->dy = 0;
    hall->wpos = HALL_LEVEL;
    hall->owner_record = &guild;
    hall->coords.poly = outline;
    fuzz_check(house_is_guild_hall(hall) && guild_hall_path(hall, path, sizeof path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!hall)
        set_up_once();
    fuzz_write_file(path, data, size);
    load_guild_halls(&HALL_LEVEL);
    save_guild_halls(&HALL_LEVEL);
    // Written back whole: the file is still there (asked without opening
    // it, which took two system calls and a stream more an input).
    fuzz_check(access(path, F_OK) == 0);
    return 0;
}
