// The link to the world server.
#pragma once

#include <cstdint>

// Input handler of world_socket.
void world_input(int fd, int32_t data);

// Tells the world server that the character at Ind came (1) or left (0);
// quiet when not 0 hides the news. False when no world server listens.
bool world_announce_player(int Ind, int joined, int quiet);
// Sends the text to the world server for all linked servers; nothing without
// a link.
void world_send_message(const char *text);
