// Client-to-server packets of the playing state: one receiver per packet type.
// A receiver decodes its packet from the connection's read buffer, finds the
// player who acts (the connection's own, or his mind-link partner), and either
// carries the action out or puts the packet back into the command queue for
// the player's next turn.
//
// Results (handler_result of core/dispatch.h): HANDLER_FAILED fatal for this
// input (after a decode error the connection is destroyed with "read error"),
// HANDLER_WAIT queued for later or not complete yet (the read position did not
// move), HANDLER_CONSUMED taken without taking a turn, HANDLER_DONE carried out.
#pragma once

#include "core/dispatch.h"

#include <cstdint>

// Fills the playing-state entries of every packet type handled here.
void install_client_packet_handlers(packet_handler_type table[256]);

// The client's option bytes, and where each is kept in the player record (null
// for bytes the server does not use). Both the login and the options packet
// store them through this one table.
constexpr int CLIENT_OPTION_BYTES = 96;
// Option byte 28: the client asks to be marked away after a while idle.
constexpr int OPTION_AUTO_AWAY = 28;
struct player_type;
int8_t *client_option_field(player_type *p, int index);

// The pass over a connection's queued commands for the common case of a
// player who walks faster than his energy comes: when the queue holds one
// walk and nothing else, and the walk must wait again (its player, who acts
// for himself, has too little energy, neither runs nor rests), carries out
// what the pass would do for it (the walk read and put back as it was, the
// connection marked active, a repeated command ended) without decoding it,
// and returns true. Returns false, having changed nothing, in every other
// case: the pass itself then reads the queue.
bool keep_waiting_walk(int32_t ind);

// Empties the command queue of the player's connection and drops his pending
// spell.
void clear_queued_commands(int Ind);
// The answer to a direction request: 0 cancels every pending choice.
void do_pending_direction_command(int Ind, int dir);

// The operations of the building packet; only OP_BUILD_FEATURE is open to a
// guild master.
constexpr int16_t OP_BUILD_FEATURE = 2;
constexpr int16_t OP_SUMMON = 3;

// What a packet's energy need is; without it the packet waits in the command
// queue for the player's next turn.
enum energy_need : uint8_t {
    ENERGY_NONE,    // carried out at once
    ENERGY_ACTION,  // one action: 5 x the level's speed entry
    ENERGY_SHOT,    // one action divided by the player's shots
    ENERGY_REST,    // 10 x the level's speed entry, less 1, taken when the rest begins
    ENERGY_COMMAND, // the command itself says when it cannot start now
};

struct receiver_type;

// One packet being received: its connection, the connection's own player,
// the player who acts (his mind-link partner where the row's link lets one
// act), where the packet starts, as a stream position of the read buffer,
// and its row.
struct receipt_type {
    int32_t ind;
    int Ind;
    int actor;
    int64_t start;
    const receiver_type *row;
};

// A receiver: the results above.
typedef int32_t (*receiver_handler)(receipt_type *r);

// A row of the receiver table: a new packet of the playing state is one row.
struct receiver_type {
    uint8_t type;
    const char *name;
    uint16_t link;       // the mind-link bit that lets the partner act; 0: the own player
    energy_need energy;
    receiver_handler handler;
};

extern const receiver_type client_receivers[];
extern const int client_receiver_count;
// The row of a packet type, null for types not handled here.
const receiver_type *client_receiver(uint8_t type);

// For a receiver: takes the packet's fields; a packet not complete yet waits
// untouched, a coding error ends the connection.
#define DECODE(r, ...)                                                                           \
    do {                                                                                         \
        int32_t decoded_ = packet_decode(&connections[(r)->ind].read_buf, __VA_ARGS__);          \
        if (decoded_ == 0)                                                                       \
            return HANDLER_WAIT;                                                                 \
        if (decoded_ < 0) {                                                                      \
            destroy_connection((r)->ind, "read error");                                          \
            return HANDLER_FAILED;                                                               \
        }                                                                                        \
    } while (0)
