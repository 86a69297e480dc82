// The link to the world server.
#pragma once

#include <cstdint>

// Input handler of world_socket.
void world_input(int fd, int32_t data);
