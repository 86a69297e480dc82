// Start-up: the command line of the server program and the way from an empty
// process to a running world.
#pragma once

#include <cstdint>

// True when the world came from the server state file; false while a new world
// is made.
extern bool world_loaded;
// Set by the server state reader when a state file was read.
extern bool state_file_read;
// False until the world is loaded or made; the signal handlers save only once
// it is true.
extern bool server_ready;
// The seeds of the object flavours and of the world layout.
extern uint32_t flavour_seed;
extern uint32_t world_seed;

// What the command line asked for.
struct command_line_type {
    bool reset;         // -r: a new world even over a saved one
    bool catch_signals; // cleared by -z
    const char *config; // -m<file>, null when not given
    bool usage;         // an argument that is no option
};

// Reads the options left to right (a later one overrides an earlier one);
// -c, -d and -i replace the library paths at once.
command_line_type parse_command_line(int argc, char **argv);
// The version text and the usage lines on standard output.
void print_usage();

// The seed of the table generator: (time >> 3) * (2 * pid), in wrapping
// unsigned 32-bit arithmetic.
uint32_t startup_seed(uint32_t now, uint32_t pid);

// The world is made or loaded, the network opened and the scheduler entered.
[[noreturn]] void start_server(bool reset);

// The world part of start-up, up to the moment it is ready (steps before the
// network opens); false when the server state cannot be read.
bool prepare_world(bool reset);
