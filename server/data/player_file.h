// The player save file: one chained file per character in the save
// directory, written whole through "<savefile>.new" and read whole at login,
// and the object record that every save file (players, stores, houses, the
// object list) uses.
#pragma once

#include "data/save_chain.h"
#include "object/object.h"

#include <cstdint>

// Carried from the last player or server state file read into every file
// written next.
extern uint16_t file_revivals;
extern uint16_t file_save_count;
// Set while the panic saves run; written into each file saved meanwhile so
// the loader knows the character was saved in a panic.
extern uint16_t panic_save_in_progress;

// Set by load_player when a living character was read from the save file.
extern bool character_loaded;

// The format version of the file being read; the object record reads the
// fields of that version. Every reader sets it from the header it read.
extern savefile_header_type save_read_header;

// What a save file may hold at most; more is a damaged file.
constexpr int SAVE_MAX_SKILLS = 128;
constexpr int SAVE_MAX_RACES = 1152;
constexpr int SAVE_MAX_OBJECT_KINDS = 1024;
constexpr int SAVE_MAX_TRAP_KINDS = 256;
constexpr int SAVE_MAX_HP_ROLLS = 100;
constexpr int SAVE_MAX_SLOT = 37;
constexpr int SAVE_MAX_WILD_MAP = 512;
constexpr int SAVE_MAX_INSCRIPTION = 128;

// Results of read_player_file.
enum {
    LOAD_OK = 0,
    LOAD_OPEN_FAILED = -1,        // cannot be opened, or the stream failed
    LOAD_WRONG_NAME = 1,
    LOAD_BAD_SUM = 11,            // a sum does not match, or the file ended early
    LOAD_TOO_MANY_ITEMS = 21,
    LOAD_TOO_MANY_KINDS = 22,
    LOAD_WILD_MAP_TOO_LONG = 23,
    LOAD_BAD_BODY = 35,
    LOAD_DAMAGED = 36,            // a count beyond what the record holds
    LOAD_NEWER_FORMAT = 37,       // written by a newer server
};

// One object record through the chain. The reader gives back the object as
// it is to be kept; a k_idx of 0 means the caller drops it (its kind is gone
// and no sealed kind exists).
void write_save_object(const object_type *o_ptr);
void read_save_object(object_type *o_ptr);

// Writes the player's save file through "<savefile>.new", synced and then
// renamed over the old file, after any write of it the save writer holds.
// True only when the new file is in place.
bool save_player(int Ind);
// The same file, serialised now and handed to the save writer; the tick
// goes on at once. False when the player has no save file.
bool queue_player_save(int Ind);

// Reads the whole save file of the player at Ind into his record; one of the
// LOAD_ results. The header must be in save_read_header.
int read_player_file(int Ind);

// Loads the save file named by the player's `savefile`. True when the login
// may go on: with character_loaded set a living character was read, with it
// clear no save exists and a new character may be made. False refuses the
// login, with *why (when given) the reason for the player; the caller
// closes the connection.
bool load_player(int Ind, const char **why);
