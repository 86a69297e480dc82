#include "core/dispatch.h"

#include "core/connection.h"
#include "core/format.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/net_server.h"
#include "core/tick.h"
#include "player/player.h"
#include "core/login.h"

#include <cerrno>
#include <cstdarg>

static void plain_log(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void plain_log(const char *fmt, ...)
{
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    format_args(line, sizeof line, fmt, ap);
    va_end(ap);
    write_plain_log(line);
}

int32_t flush_reliable(int32_t ind)
{
    connection_type *c = &connections[ind];
    if (c->write_buf.sock == -1)
        return 0;
    int32_t len = c->reliable_queue.len;
    if (len > 0 && sockbuf_write(&c->write_buf, c->reliable_queue.buf, len) != len) {
        plain_log("Cannot write reliable data");
        destroy_connection(ind, "write error");
        return -1;
    }
    int32_t sent = sockbuf_flush(&c->write_buf);
    if (sent < 0 || (sent < c->write_buf.len)) {
        plain_log("Cannot flush reliable data (%d)", (int)sent);
        destroy_connection(ind, "flush error");
        return -1;
    }
    sockbuf_clear(&c->reliable_queue);
    return sent;
}

int32_t receive_unknown(int32_t ind)
{
    connection_type *c = &connections[ind];
    int8_t type = c->read_buf.ptr < c->read_buf.buf + c->read_buf.len ? (int8_t)*c->read_buf.ptr : 0;
    plain_log("Unknown packet type (%d,%02x)", (int)type, (unsigned)c->state);
    return -1;
}

int32_t receive_discard(int32_t ind)
{
    connection_type *c = &connections[ind];
    int8_t type = c->read_buf.ptr < c->read_buf.buf + c->read_buf.len ? (int8_t)*c->read_buf.ptr : 0;
    plain_log("Discarding packet %d while in state %02x", (int)type, (unsigned)c->state);
    c->read_buf.ptr = c->read_buf.buf + c->read_buf.len;
    return 0;
}

int32_t receive_quit(int32_t ind)
{
    uint8_t ch;
    if (packet_decode(&connections[ind].read_buf, "%c", &ch) <= 0) {
        destroy_connection(ind, "receive error in quit");
        return -1;
    }
    connection_lost(ind);
    return 1;
}

int32_t receive_ack(int32_t ind)
{
    connection_type *c = &connections[ind];
    uint8_t ch;
    int32_t offset, sent_turn;
    int32_t n = packet_decode(&c->read_buf, "%c%ld%ld", &ch, &offset, &sent_turn);
    if (n <= 0) {
        plain_log("Cannot read ack packet (%d)", (int)n);
        destroy_connection(ind, "read error");
        return -1;
    }
    if (ch != 8) {
        plain_log("Not an ack packet (%d)", (int)ch);
        destroy_connection(ind, "not ack");
        return -1;
    }
    int64_t diff = (int64_t)offset - c->reliable_acked;
    if (diff > c->reliable_queue.len) {
        plain_log("Bad ack (diff=%ld,cru=%ld,c=%ld,len=%d)", (long)diff, (long)offset,
                  (long)c->reliable_acked, (int)c->reliable_queue.len);
        destroy_connection(ind, "bad ack");
        return -1;
    }
    if (diff <= 0)
        return 1;
    sockbuf_advance(&c->reliable_queue, (int32_t)diff);
    c->reliable_acked += (int32_t)diff;
    return 1;
}

int32_t process_packets(int32_t ind)
{
    connection_type *c = &connections[ind];
    sockbuf_clear(&c->read_buf);
    if (c->command_queue.len > 0) {
        if (sockbuf_write(&c->read_buf, c->command_queue.buf, c->command_queue.len) !=
            c->command_queue.len) {
            destroy_connection(ind, "Can't copy queued data to buffer");
            return -1;
        }
        sockbuf_clear(&c->command_queue);
    }
    if (c->read_buf.len == 0)
        return 0;
    if (c->conn_id == -1)
        return receive_play(ind);

    int32_t result = 0;
    while (c->state == CS_PLAY && c->read_buf.ptr < c->read_buf.buf + c->read_buf.len) {
        uint8_t type = *c->read_buf.ptr;
        if (type != 13)
            c->idle_count = 0;
        uint8_t *before = c->read_buf.ptr;
        result = playing_handlers[type](ind);
        if (c->state == CS_FREE || c->read_buf.ptr == before)
            break;
        if (c->state == CS_PLAY)
            c->activity_turn = turn;
        if (result == -1)
            break;
    }
    return result;
}

void playing_input(int32_t ind)
{
    connection_type *c = &connections[ind];
    // A character changing level reads nothing: the input waits in the socket.
    if (c->conn_id >= 0 && c->conn_id < MAX_CONN_IDS) {
        int32_t pi = player_of_conn_id[c->conn_id];
        if (pi >= 1 && pi <= NumPlayers && Players_real[pi] && Players_real[pi]->new_level_flag)
            return;
    }
    sockbuf_clear(&c->read_buf);
    errno = 0;
    int32_t n = sockbuf_read(&c->read_buf);
    if (n <= 0) {
        if (n == -1 || errno != EAGAIN)
            connection_lost(ind);
        return;
    }
    if (sockbuf_write(&c->command_queue, c->read_buf.buf, c->read_buf.len) != c->read_buf.len) {
        destroy_connection(ind, "Can't copy queued data to buffer");
        return;
    }
    process_packets(ind);
    if (c->state == CS_PLAY && c->reliable_queue.len > 0) {
        if (packet_encode(&c->reliable_queue, "%c", 11) <= 0) {
            destroy_connection(ind, "write error");
            return;
        }
        flush_reliable(ind);
    }
}

void flush_all_players()
{
    if (!connections)
        return;
    // A flush can destroy a connection and move the players: NumPlayers is
    // read again each time round.
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        if (!p || p->conn < 0 || p->conn >= max_connections)
            continue;
        connection_type *c = &connections[p->conn];
        if (c->state != CS_PLAY || p->new_level_flag || c->reliable_queue.len == 0)
            continue;
        if (packet_encode(&c->reliable_queue, "%c", 11) <= 0) {
            destroy_connection(p->conn, "write error");
            continue;
        }
        flush_reliable(p->conn);
    }
}
