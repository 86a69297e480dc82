// File transfers between the server and its clients.
#pragma once

#include <cstdint>

// Closes and frees every transfer of the connection.
void drop_connection_transfers(int32_t ind);
