// The send thread: the kernel sends of the clients' output, off the game loop.
//
// A connection's write buffer, once attached, flushes into the connection's
// slot here instead of into its socket; one thread sends what the slots hold,
// in order, a send a slot at a time. Every byte a client gets still goes
// through its write buffer, so the stream is the same as with direct sends,
// only the kernel's work (which on loopback includes the receiver's) no longer
// holds the tick. A slot takes at most WRITE_BUF_SIZE bytes not yet sent;
// beyond that its buffer's flush finds no room, as with a full socket, and a
// client that reads too slowly is let go as before. A failed send is kept and
// given to the next flush, which then fails as a direct send would.
//
// Nothing runs here until start_send_thread: tests that drive connections
// from memory and forked children send directly.
#pragma once

#include "core/sockbuf.h"

#include <cstdint>

// Starts the thread (once; with every signal blocked in it).
void start_send_thread();
// Makes the connection's write buffer flush through its slot here; nothing is
// done when the thread is not running.
void attach_send_slot(int32_t ind, sockbuf_type *write_buf);
// Before a connection's socket is closed, or bytes go to it past its write
// buffer: waits for a send of its slot in progress, gives what the slot still
// holds one send of its own (not waiting for room) and detaches the buffer.
void settle_send_slot(int32_t ind, sockbuf_type *write_buf);
// The tick's flush of every client: the thread is woken once, at the end,
// rather than for each client; the end also tries again what a socket could
// not take before.
void begin_send_batch();
void end_send_batch();
// Waits until every slot's bytes have had their send (bounded: 2 s).
void drain_send_thread();
// The fatal-signal path: nothing after this waits for the thread or its lock.
void halt_send_thread_for_signal();
