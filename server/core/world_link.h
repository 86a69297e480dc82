// The link to the world server: fixed records of 332 bytes both ways, in the
// host's byte order, without a length header; the first 16-bit value is the
// record type. The world server proves nothing to us, and we prove the world
// password to it by answering its challenge (record 8) with
// world_challenge_answer; until then only the challenge is handled.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int WORLD_RECORD_SIZE = 332;
constexpr int WORLD_BUFFER_SIZE = 1024;

// Record types, and the offsets and sizes of their fields.
enum world_record_kind : uint16_t {
    WORLD_CHAT = 1,          // 2 s16 speaker's server, 4 u32 speaker's id, 8 text[120]
    WORLD_ENTERED = 2,       // 4 u32 id, 8 s16 server, 10 name[30], 40 quiet byte
    WORLD_LEFT = 3,          // as WORLD_ENTERED
    WORLD_MESSAGE = 7,       // 4 text[160]
    WORLD_CHALLENGE = 8,     // 4 challenge text[24], 28 u32 answer; echoed back
    WORLD_SERVER_GONE = 9,   // 4 s16 server
    WORLD_SHUTDOWN = 10,     // nothing more
    WORLD_PRIVATE = 12,      // 2 s16 sender's server, 4 u32 sender's id, 8 s16 receiver's
                             // server, 10 sender[80], 90 receiver[80], 170 text[120]
    WORLD_SERVER_JOINED = 13 // 4 u16 server, 8 name[30]
};

// Input handler of world_socket.
void world_input(int fd, int32_t data);

// Tells the world server that the character at Ind came (1) or left (0);
// quiet when not 0 hides the news. False when no world server listens or the
// record could not be sent whole.
bool world_announce_player(int Ind, int joined, int quiet);
// Sends the text to the world server for all linked servers; nothing without
// a link.
void world_send_message(const char *text);
// A public chat line of the character with that id, for the other servers.
void world_chat(int32_t id, const char *text);
// A private line of the character with that id and name to the player of
// another server named to.
void world_private_message(int32_t id, const char *from, const char *to, const char *text);

// A player on another server, known through the world server.
struct remote_player_type {
    int32_t id;             // his character id on his server
    int16_t server;         // his server's number
    char name[30];
    remote_player_type *next;
};

// Another server linked to the world server.
struct remote_server_type {
    uint16_t id;
    char name[30];
    remote_server_type *next;
};

// The first remote player whose name equals name ignoring case and, unless
// server is 0, whose server number is server; null when none.
const remote_player_type *find_remote_player(const char *name, int16_t server);

// Handles an incoming record of type 2 or 3 (rec points at its 332 bytes):
// the news, and the remote player list.
void world_player_event(const uint8_t *rec);

// Writes the remote players for the player list; nothing when none is known.
void list_remote_players(FILE *fp);

// The check value that answers the world server's challenge: an HMAC-SHA-256
// keyed with the world password over the challenge text, its first four
// bytes read as a big-endian number. The password itself never travels.
uint32_t world_challenge_answer(const char *password, const char *challenge);
