// The connection table: one slot per game client from the moment its contact
// packet is accepted until the connection is destroyed. A slot carries the
// connection's state, its four socket buffers, the names the client gave, its
// time-out and, once a character plays, the link to that character.
#pragma once

#include "core/sockbuf.h"

#include <cstdint>

// Connection states; a slot is in exactly one.
constexpr uint32_t CS_FREE = 0x00;
constexpr uint32_t CS_VERIFY = 0x01;   // contact accepted, waiting for the verify packet
constexpr uint32_t CS_SETUP = 0x02;    // verified, the setup data is being sent
constexpr uint32_t CS_LOGIN = 0x04;    // account step, character choice, play packet
constexpr uint32_t CS_PLAY = 0x08;     // the character is in the world

// Seconds of inactivity each state allows.
constexpr int32_t TIMEOUT_VERIFY = 120;
constexpr int32_t TIMEOUT_SETUP = 150;
constexpr int32_t TIMEOUT_LOGIN = 150;
constexpr int32_t TIMEOUT_PLAY = 15;

constexpr int32_t MAX_CONNECTIONS = 1018;
constexpr int32_t MAX_CONN_IDS = 65536;

constexpr int32_t READ_BUF_SIZE = 8192;
constexpr int32_t WRITE_BUF_SIZE = 65536;
constexpr int32_t QUEUE_BUF_SIZE = 51200;

struct connection_type {
    uint32_t state;
    uint32_t magic;
    // Read by every tick's pass over the connections (the time-outs) and
    // by every player's input and flush: beside the state, in its line.
    int32_t activity_turn;
    int32_t timeout;
    int32_t conn_id;              // -1 until the character enters play
    uint8_t idle_count;
    sockbuf_type read_buf;
    sockbuf_type write_buf;       // its sock is -1 once the socket has been closed
    sockbuf_type reliable_queue;
    sockbuf_type command_queue;
    int32_t reliable_acked;
    int32_t setup_sent;
    int32_t local_port;
    int32_t client_port;
    int32_t version;
    char *real_name;
    char *nick;
    char *char_name;
    char *addr;
    char *host;
    char *pass;                   // never logged; freed after the account step
    uint8_t account_verified;
    int32_t race, pclass, sex;    // `class` is a keyword
    int32_t stat_order[6];
    uint8_t options[96];
    uint8_t tval_attr[127], tval_char[127];
    uint8_t feat_attr[256], feat_char[256];
    uint8_t kind_attr[1024], kind_char[1024];
    uint8_t race_attr[1152], race_char[1152];
};

extern connection_type *connections;
extern int32_t max_connections;
extern int32_t connections_in_use;
extern int32_t playing_connections;
extern int32_t login_connections;
extern int32_t player_of_conn_id[MAX_CONN_IDS];
extern int32_t next_conn_id;
extern int16_t max_simultaneous_players;

// Sets max_connections and gives the player table its zeroed entries.
void alloc_player_table();
// Allocates the zeroed connection table; false when memory is short.
bool alloc_connections();

// Takes the lowest free slot for a socket whose contact packet was accepted.
// The local port, or -1 (the socket is closed on every failure but a full
// table, where it stays with its contact handler).
int32_t setup_connection(const char *real_name, const char *nick, const char *addr,
                         const char *host, int32_t version, int32_t fd);
// The input handler of a connection's socket; data is the slot.
void connection_input(int fd, int32_t ind);
// The socket of the slot is gone (read end or quit packet): a character on a
// dangerous level stays for its time-out, everyone else leaves at once.
void connection_lost(int32_t ind);
// 1, or 0 for a free slot (refused with a log line).
int destroy_connection(int32_t ind, const char *reason);
// Once per tick: time-outs and the setup data. Result login_connections.
int32_t check_connections();
// Recomputes login_connections from the other two counters.
void recount_connections();
// Sets the state, the activity turn and the time-out of the new state.
void set_connection_state(int32_t ind, uint32_t state, int32_t timeout);
// The slot index of a descriptor's connection, -1 when none.
int32_t find_connection_by_socket(int32_t fd);
