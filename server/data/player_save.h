// The player save files.
#pragma once

#include <cstdint>

struct object_type;

// Process-wide values every player and server state file carries.
extern uint16_t file_revivals;
extern uint16_t file_save_count;
// Set while a panic save writes files, so that they carry the panic mark.
extern volatile uint16_t panic_save_in_progress;

// True only when the character reached the disk.
bool save_player(int Ind);

// One object record of the save files, shared by player files and the server
// state (object list, stores, houses).
void write_save_object(const object_type *o_ptr);
void read_save_object(object_type *o_ptr);
