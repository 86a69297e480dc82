// The link to the world server.
#pragma once

#include <cstdint>

// Input handler of world_socket.
void world_input(int fd, int32_t data);

// Tells the world server that the character at Ind came (1) or left (0);
// quiet when not 0 hides the news. False when no world server listens.
bool world_announce_player(int Ind, int joined, int quiet);
// A chat or announcement line for the world server; false when not sent.
bool world_send_message(const char *text);
