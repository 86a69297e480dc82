// File transfers to and from clients.
#pragma once

#include <cstdint>

// The next piece of every outgoing transfer.
void send_file_chunks();
// Closes and frees every transfer of the connection.
void drop_connection_transfers(int32_t ind);
