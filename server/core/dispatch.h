// Packet dispatch of the playing state, the reliable queue and its flushing.
#pragma once

#include "core/protocol.h"

#include <cstdint>

// The results of a packet handler.
enum handler_result {
    HANDLER_FAILED = -1,     // the connection is usually destroyed
    HANDLER_WAIT = 0,        // not done now: the packet waits (for energy, or its bytes)
    HANDLER_CONSUMED = 1,    // taken without taking a turn
    HANDLER_DONE = 2,        // carried out
};
typedef int32_t (*packet_handler_type)(int32_t ind);

// The input path of a playing connection's socket.
void playing_input(int32_t ind);
// Runs the queued packets through the playing handlers.
int32_t process_packets(int32_t ind);
// Moves the reliable queue into the write buffer and sends it: the bytes sent,
// 0 when the socket is closed, -1 after a failure (connection destroyed). What
// the socket cannot take now waits in the write buffer; a client whose write
// buffer cannot take the batch is disconnected with "write error".
int32_t flush_reliable(int32_t ind);

// The output of one character now (at his death): 0 no connection, 1 done or
// nothing to send, 2 changing level (nothing sent), 3 the end of frame could
// not be queued (connection destroyed).
int32_t flush_player_packets(int32_t Ind);
// The end-of-frame packet and a flush for every character with output; the
// last step of every game tick.
void flush_all_players();

int32_t receive_unknown(int32_t ind);
int32_t receive_discard(int32_t ind);
int32_t receive_quit(int32_t ind);
int32_t receive_ack(int32_t ind);
