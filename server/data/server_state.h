// The server state file "server" in the save directory: the world, its
// levels, monsters, objects and counters.
#pragma once

#include <cstdint>
#include <cstdio>

// Why read_server_file refused a file. The limits of the sections have codes
// of their own; a file that ends or goes wrong before its last section is
// always refused, never half-trusted.
enum {
    STATE_READ_OK = 0,
    STATE_READ_STREAM = -1,        // cannot be opened, or the stream failed
    STATE_TOO_MANY_RACES = 21,
    STATE_TOO_MANY_ARTIFACTS = 24,
    STATE_TOO_MANY_PARTIES = 25,
    STATE_TOO_MANY_OBJECTS = 26,
    STATE_TOO_MANY_HOUSES = 27,
    STATE_TOO_MANY_MONSTERS = 29,
    STATE_TOO_MANY_GUILDS = 30,
    STATE_TRUNCATED = 31,          // the file ended inside a section
    STATE_BAD_FLOOR = 32,          // a stored level outside the world or its bounds
    STATE_BAD_GRID_SPECIAL = 33,
    STATE_BAD_HOUSE = 34,          // an outline or a stock beyond what a house holds
    STATE_BAD_TOWN = 35,
    STATE_BAD_MONSTER = 36,        // a monster of a race the race table cannot hold
};

// True when the state was read (state_file_read set) or when there is no
// state file at all (state_file_read left false); false when a state file
// exists but cannot be read, or when "server" is missing while a "server.new"
// or "server.old" shows that a world was saved here.
bool load_server_state();
// True only when the whole state reached the disk and replaced "server"
// (after any write of it the save writer holds); the previous file stays as
// "server.old".
bool save_server_state();
// The same state, serialised now and handed to the save writer; the tick
// goes on at once. False when there is no save directory.
bool queue_server_state_save();

// The file body on an open stream. write_server_state: false when the stream
// reported an error. read_server_file: reads the header and the body; 0 on
// success, else one of the codes above (the version bytes go to *version).
bool write_server_state(FILE *stream);
int read_server_file(FILE *stream, uint8_t version[3]);
// Releases every house the state put in the table (owners, outlines, stock)
// and empties it; a later read starts its houses from nothing.
void forget_houses();
