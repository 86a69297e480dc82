// Network start-up: the game, console and status listeners, the world-server
// connect, the playing packet handlers and the setup data every new client
// receives.
#pragma once

#include "core/dispatch.h"
#include "core/sockbuf.h"

#include <cstdint>

constexpr int32_t CONTACT_BUFFER_SIZE = 65536;
constexpr int32_t WORLD_SERVER_PORT = 18360;
constexpr int NEWS_LINES = 23;
constexpr int NEWS_LINE_LEN = 120;
constexpr int32_t NEWS_SIZE = NEWS_LINES * NEWS_LINE_LEN;   // 2,760
// The setup data without the race and class entries: the 12-byte header and
// the news.
constexpr int32_t SETUP_BASE_SIZE = NEWS_SIZE + 12;         // 2,772
// What the descriptor limit must allow for a full connection table, the three
// listeners, the world link and the files the server opens.
constexpr int32_t WANTED_DESCRIPTORS = 1018 + 64;

struct setup_info_type {
    int32_t motd_len;    // the news size
    int32_t setup_size;  // the exact byte count of the whole setup data
    int16_t fps;
    uint8_t max_race;
    uint8_t max_class;
    char motd[NEWS_SIZE];
};

extern int32_t contact_socket;
extern sockbuf_type contact_buffer;
extern int32_t console_socket;
extern int32_t status_socket;
extern int32_t world_socket;
extern setup_info_type setup_info;
extern packet_handler_type playing_handlers[256];

// Raises the process's descriptor limit as far as the hard limit allows;
// logs when the result is too low for a full connection table. The limit in
// force afterwards.
long raise_descriptor_limit();
void open_server_sockets();
int setup_net_server();
// Fills the handler table (every type unknown but the transport's own).
void setup_playing_handlers();
// Builds setup_info from the race and class tables and the news file in the
// text directory.
void build_setup_info();
// Ind: the player who asked, or -1.
void world_server_connect(int Ind);
