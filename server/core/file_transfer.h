// File transfers to and from clients, inside the game protocol as packet 14
// (a subtype byte and a 16-bit transfer id; the subtypes are in
// core/protocol.h). Files go to clients in chunks of at most 256 bytes, one
// per transfer at each call of send_file_chunks, each acknowledged; an
// administrator's client may upload into the library directory and ask for
// the checksum of a library file.
//
// Every name is relative to the library directory and made of plain
// components ([A-Za-z0-9_.-], no "." or ".." component) joined by single
// '/', at most 29 characters; nothing is opened through a symbolic link.
#pragma once

#include "core/client_packets.h"

#include <cstdint>

constexpr int FILE_CHUNK_SIZE = 256;
constexpr int FILE_NAME_MAX = 29;

// Whether the name is such a plain relative name.
bool file_transfer_name_ok(const char *name);

// Starts sending the library file to the client on connection ind: the
// client is asked for the checksum of its copy first. False when the name is
// refused or the connection is not in use (nothing is started).
bool request_file_checksum(int32_t ind, const char *name);

// The checksum of the library file into *sum (two sums modulo 65521: b
// times 65536 plus a; an empty file gives 1). False when it cannot be opened.
bool file_checksum(const char *name, uint32_t *sum);

// The receiver of packet 14. A packet not all arrived waits.
int32_t receive_file_transfer(receipt_type *r);

// The next piece of every outgoing transfer that the client is ready for.
void send_file_chunks();
// Closes and frees every transfer of the connection.
void drop_connection_transfers(int32_t ind);
