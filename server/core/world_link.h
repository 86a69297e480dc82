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

// A player on another server, known through the world server.
struct remote_player_type {
    int32_t id;             // his character id on his server
    int16_t server;         // his server's number
    char name[30];
    remote_player_type *next;
};

// The first remote player whose name equals name ignoring case and, unless
// server is 0, whose server number is server; null when none.
const remote_player_type *find_remote_player(const char *name, int16_t server);
