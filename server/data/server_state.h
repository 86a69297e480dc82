// The server state file "server" in the save directory: the world, its
// levels, monsters, objects and counters.
#pragma once

// True when the state was read (state_file_read set) or when there is no
// state file at all (state_file_read left false); false when a state file
// exists but cannot be read.
bool load_server_state();
// True only when the state reached the disk.
bool save_server_state();
