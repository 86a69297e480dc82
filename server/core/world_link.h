// The link to the world server.
#pragma once

#include <cstdint>

// Input handler of world_socket.
void world_input(int fd, int32_t data);

// Sends the text to the world server for all linked servers; nothing without
// a link.
void world_send_message(const char *text);
