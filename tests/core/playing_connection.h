// A playing connection without a socket, as the core tests drive one: slot
// `slot` of the connection table with its four buffers made, the account
// "Acct" of the real name at the address and host, the character's name,
// the next connection id, in the playing state. The caller attaches memory
// streams to its buffers and puts a character in the player table.
#pragma once

#include "core/connection.h"
#include "core/memory.h"
#include "core/sockbuf.h"

#include <cstring>

inline connection_type *open_playing_connection(int32_t slot, const char *char_name,
                                                const char *real_name, const char *addr,
                                                const char *host)
{
    connection_type *c = &connections[slot];
    std::memset(c, 0, sizeof *c);
    sockbuf_init(&c->read_buf, -1, READ_BUF_SIZE, SOCKBUF_READABLE | SOCKBUF_WRITABLE);
    sockbuf_init(&c->write_buf, -1, WRITE_BUF_SIZE, SOCKBUF_WRITABLE);
    sockbuf_init(&c->reliable_queue, -1, QUEUE_BUF_SIZE,
                 SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
    sockbuf_init(&c->command_queue, -1, QUEUE_BUF_SIZE,
                 SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
    c->nick = string_duplicate("Acct");
    c->real_name = string_duplicate(real_name);
    c->addr = string_duplicate(addr);
    c->host = string_duplicate(host);
    c->char_name = string_duplicate(char_name);
    c->conn_id = next_conn_id++;
    connections_in_use++;
    set_connection_state(slot, CS_PLAY, TIMEOUT_PLAY);
    return c;
}
