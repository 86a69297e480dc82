/*
 * Turns the command line into settings and takes an empty process to the running game loop.
 * Parsing mostly records choices, but the library paths are replaced while the arguments are being
 * read. prepare_world then loads the saved state or makes a new world, and start_server opens the
 * network on top of it, installs the timer tick and enters the scheduler for good.
 */
#include "core/startup.h"

#include "core/log.h"
#include "core/maintenance.h"
#include "core/memory.h"
#include "core/netserver.h"
#include "core/rand.h"
#include "core/runlevel.h"
#include "core/sched.h"
#include "core/sockbuf.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/paths.h"
#include "data/server_state.h"
#include "data/signals.h"
#include "monster/monster.h"
#include "object/flavour.h"
#include "object/object.h"
#include "player/birth.h"
#include "player/expiry.h"
#include "player/player.h"
#include "script/script_calls.h"
#include "world/cave.h"
#include "world/level_gen.h"
#include "world/towns.h"
#include "world/world_gen.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <unistd.h>

bool world_loaded = false;
bool state_file_read = false;
bool server_ready = false;

uint32_t world_seed = 0;

void print_usage()
{
    std::printf("%s\n", version_text ? version_text : "");
    std::printf("Usage: quorvex.server [options]\n");
    std::printf("  -r\t Reset the server\n");
    std::printf("  -z       Don't catch signals\n");
    std::printf("  -c<path> Look for pref files in the directory <path>\n");
    std::printf("  -d<path> Look for save files in the directory <path>\n");
    std::printf("  -i<path> Look for info files in the directory <path>\n");
    std::printf("  -m<file> Specify configuration <file>\n");
}

// Stops at the first argument it cannot use and sets usage; options taken before it, path changes
// included, stay in effect. A lone "-" is such an argument.
command_line_type parse_command_line(int argc, char **argv)
{
    command_line_type cl = {false, true, nullptr, false};
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (arg[0] != '-' || !arg[1]) {
            cl.usage = true;
            break;
        }
        // The value is the rest of the same argument: "-mfoo.cfg" gives "foo.cfg", while "-m
        // foo.cfg" gives an empty value and then stops at "foo.cfg".
        const char *value = arg + 2;
        switch (std::tolower((unsigned char)arg[1])) {
        case 'r':
            cl.reset = true;
            break;
        case 'z':
            cl.catch_signals = false;
            break;
        case 'c':
            replace_lib_path(&lib_dir_user, value);
            break;
        case 'd':
            replace_lib_path(&lib_dir_save, value);
            break;
        case 'i':
            replace_lib_path(&lib_dir_text, value);
            break;
        case 'm':
            cl.config = value;
            break;
        default:
            cl.usage = true;
            break;
        }
        if (cl.usage)
            break;
    }
    return cl;
}

// The shift makes start times within one block of eight seconds equal: now 1000 to 1007 with pid
// 50 gives 125 * 100 = 12500.
uint32_t startup_seed(uint32_t now, uint32_t pid)
{
    return (now >> 3) * (2u * pid);
}

bool prepare_world(bool reset)
{
    reset_world_grid();

    Rand_quick = 0;
    rand_seed_table(startup_seed((uint32_t)std::time(nullptr), (uint32_t)getpid()));

    if (!load_server_state())
        return false;

    // The state is read before reset is looked at, so an unreadable state ends start-up even with
    // -r.
    if (!state_file_read || reset) {
        world_loaded = false;
        flavour_seed = (uint32_t)rand_int(0x10000000);
        world_seed = (uint32_t)rand_int(0x10000000);
        init_fresh_server_state();
        grow_world_terrain();
        place_towns_and_dungeons();
        turn = 1;
    } else {
        world_loaded = true;
    }

    fill_town_distance(0, 0);

    server_log("Please wait...\n");
    init_object_flavours();
    server_log("Object flavors initialized...\n");
    reset_object_visuals();

    if (!world_loaded) {
        worldpos town = {cfg.town_x, cfg.town_y, 0};
        alloc_level_cave(&town);
        generate_cave(&town, 0);
    }

    relink_monster_grids();
    rehang_level_objects();
    // Set last, so that a signal during the steps above finds it false and no half-made world is
    // saved.
    server_ready = true;
    return true;
}

void start_server(bool reset)
{
    if (!prepare_world(reset))
        quit_program("broken server savefile(s)");

    open_server_sockets();
    if (setup_net_server() == -1)
        quit_program("Couldn't set up net server");

    expire_inactive_characters();
    house_maintenance();

    cfg.runlevel = RUNLEVEL_NORMAL;

    // Installed only now, because game_tick works on the world, the players and the connections
    // set up above.
    install_timer_tick(game_tick, cfg.fps);

    script_server_startup();

    sched();
}
