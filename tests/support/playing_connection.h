// A playing connection without a socket, as the tests, the fuzz targets and
// the benchmarks drive one: slot `slot` of the connection table with its four
// buffers made, the account, real name, address, host and character name of
// `who`, in the playing state. The caller attaches memory streams to its
// buffers and puts a character in the player table (or logs one in).
#pragma once

#include "core/connection.h"
#include "core/memory.h"
#include "core/sockbuf.h"

#include <cstring>

struct playing_connection_who {
    const char *char_name = "";
    const char *real_name = "";
    const char *addr = "127.0.0.1";
    const char *host = "localhost";
    const char *nick = "Acct";
    // The connection id; -1 takes the next one.
    int32_t conn_id = -1;
    // The write buffer's descriptor. The flush sends nothing while it is -1;
    // a number that is never open, with a memory stream attached, makes the
    // flush go to the stream.
    int32_t write_sock = -1;
};

inline connection_type *open_playing_connection(int32_t slot, const playing_connection_who &who)
{
    connection_type *c = &connections[slot];
    std::memset(c, 0, sizeof *c);
    sockbuf_init(&c->read_buf, -1, READ_BUF_SIZE, SOCKBUF_READABLE | SOCKBUF_WRITABLE);
    sockbuf_init(&c->write_buf, who.write_sock, WRITE_BUF_SIZE, SOCKBUF_WRITABLE);
    sockbuf_init(&c->reliable_queue, -1, QUEUE_BUF_SIZE,
                 SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
    sockbuf_init(&c->command_queue, -1, QUEUE_BUF_SIZE,
                 SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
    c->nick = string_duplicate(who.nick);
    c->real_name = string_duplicate(who.real_name);
    c->addr = string_duplicate(who.addr);
    c->host = string_duplicate(who.host);
    c->char_name = string_duplicate(who.char_name);
    c->conn_id = who.conn_id != -1 ? who.conn_id : next_conn_id++;
    connections_in_use++;
    set_connection_state(slot, CS_PLAY, TIMEOUT_PLAY);
    return c;
}

// Lets go of what open_playing_connection made, with no goodbye, no save and
// no socket closed: for a set-up whose players were never logged in.
inline void close_playing_connection(int32_t slot)
{
    connection_type *c = &connections[slot];
    set_connection_state(slot, CS_FREE, 0);
    connections_in_use--;
    string_release(c->nick);
    string_release(c->real_name);
    string_release(c->addr);
    string_release(c->host);
    string_release(c->char_name);
    sockbuf_cleanup(&c->read_buf);
    sockbuf_cleanup(&c->write_buf);
    sockbuf_cleanup(&c->reliable_queue);
    sockbuf_cleanup(&c->command_queue);
    std::memset(c, 0, sizeof *c);
}
