// A home in the start town for tests that store objects. The shipped start
// town is drawn from its map template, which carries no dwellings: a home is
// a stock house, so the test lays one into the saved server state between
// two runs, as a house built there would stand: a 5 by 4 stock house on open
// ground between the first two stores, unowned, priced 100 gold, its door in
// the middle of its south wall. From the arrival spot (23, 73) the door lies
// 5 rows up and 17 columns left, at (18, 56); a player buys the house from
// the grid south of the door (buy-house packet with direction 8; a level-1
// character needs HOUSES_PER_PLAYER = 0) and opens it as his home by
// stepping onto the door.
#pragma once

#include "e2e/town_walker.h"

#include "core/connection.h"
#include "core/log.h"
#include "core/memory.h"
#include "data/config.h"
#include "data/init.h"
#include "data/paths.h"
#include "data/server_state.h"
#include "object/house.h"
#include "player/player.h"
#include "world/towns.h"

#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

// The house's rectangle in level grids, and its door.
inline constexpr int HOME_Y = 15, HOME_X = 54, HOME_W = 5, HOME_H = 4;
inline constexpr int HOME_DOOR_Y = HOME_Y + HOME_H - 1, HOME_DOOR_X = HOME_X + 2;

// Run by the engine inside the stopped server's run directory: adds the
// unowned stock house to the start town of the saved state. Exits 0 on
// success.
[[noreturn]] inline void lay_start_town_home()
{
    build_lib_paths_from_environment();
    log_open_at("prepare.log");
    read_config_at_startup(nullptr);
    alloc_player_table();
    init_game_data();
    if (!load_server_state() || !town_list || !grow_house_table(1))
        _exit(2);
    house_type *h = &houses[num_houses];
    std::memset(h, 0, sizeof *h);
    h->owner_record = (house_owner_type *)mem_allocate_zeroed((int32_t)sizeof(house_owner_type));
    h->owner_record->price = 100;
    h->x = HOME_X;
    h->y = HOME_Y;
    h->coords.rect.width = HOME_W;
    h->coords.rect.height = HOME_H;
    h->dx = HOME_DOOR_X - HOME_X;
    h->dy = HOME_DOOR_Y - HOME_Y;
    h->flags = HF_RECT | HF_STOCK;
    h->wpos = {town_list[0].x, town_list[0].y, 0};
    h->stock_size = 10;
    h->stock = (object_type *)mem_allocate_zeroed((int32_t)(sizeof(object_type) * 10));
    num_houses++;
    if (!save_server_state())
        _exit(5);
    _exit(0);
}

// Open ground around the house and from it to the road (the town's open
// ground grows trees, which the walker does not plan over).
inline bool write_home_town(const std::string &lib)
{
    return write_town_copy(lib, {}, [](int row, std::string &line) {
        if (row < HOME_Y - 1 || row > HOME_Y + HOME_H + 3)
            return;
        for (int x = HOME_X - 1; x <= HOME_X + HOME_W; x++)
            if ((int)line.size() > x + 2)
                line[x + 2] = '.';
    });
}

// Prepares s, not yet started, so that its start town holds the home: the
// library copy, one run that writes the saved state, and the house laid
// into it; also, when given, changes the library copy before the first run.
// Accounts the caller prepares in s.dir survive; s.extra_config is the
// caller's. False, with the reason in why, when a step fails.
inline bool prepare_start_town_home(game_server_process &s, std::string *why,
                                    const std::function<bool(const std::string &lib)> &also = nullptr)
{
    s.copy_library = false;
    if (!write_home_town(s.dir.file("lib")) || (also && !also(s.dir.file("lib")))) {
        *why = "the library copy failed";
        return false;
    }
    if (!s.start()) {
        *why = s.log();
        return false;
    }
    if (s.console_command(16) != 16 || s.wait_exit() == -1) {
        *why = "the first run did not stop: " + s.log();
        return false;
    }
    s.child_main = [] { lay_start_town_home(); };
    bool laid = s.launch() && s.wait_exit() == 0;
    s.child_main = nullptr;
    if (!laid)
        *why = "laying the house failed: " + read_file(s.dir.file("prepare.log"));
    return laid;
}
