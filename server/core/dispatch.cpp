#include "core/dispatch.h"

#include "core/client_packets.h"
#include "core/connection.h"
#include "core/format.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/net_server.h"
#include "core/send_thread.h"
#include "core/tick.h"
#include "player/pending.h"
#include "player/player.h"
#include "core/login.h"
#include "world/level_util.h"

#include <cerrno>
#include <cstdarg>

int32_t flush_reliable(int32_t ind)
{
    connection_type *c = &connections[ind];
    if (c->write_buf.sock == -1)
        return 0;
    int32_t len = c->reliable_queue.len;
    // A client that reads too slowly to take this batch is let go; the game
    // does not wait for it, and nobody else is affected.
    if (len > 0 && sockbuf_write(&c->write_buf, c->reliable_queue.buf, len) != len) {
        write_plain_logf("Cannot write reliable data");
        destroy_connection(ind, "write error");
        return -1;
    }
    int32_t sent = sockbuf_flush(&c->write_buf);
    if (sent < 0) {
        write_plain_logf("Cannot flush reliable data (%d)", (int)sent);
        destroy_connection(ind, "flush error");
        return -1;
    }
    // What the socket did not take now stays in the write buffer for the next
    // flush. The queue's bytes are in the stream now: an acknowledgement up to
    // them is settled.
    c->reliable_acked = (int32_t)((uint32_t)c->reliable_acked + (uint32_t)len);
    sockbuf_clear(&c->reliable_queue);
    return sent;
}

int32_t flush_player_packets(int32_t Ind)
{
    if (Ind < 1 || Ind > NumPlayers || !Players_real[Ind])
        return 0;
    player_type *p = Players_real[Ind];
    if (!connections || p->conn < 0 || p->conn >= max_connections)
        return 0;
    connection_type *c = &connections[p->conn];
    if (c->state != CS_PLAY)
        return 0;
    if (p->new_level_flag)
        return 2;
    if (c->reliable_queue.len == 0)
        return 1;
    if (packet_encode_numbers<'c'>(&c->reliable_queue, (uint32_t)PKT_END) <= 0) {
        destroy_connection(p->conn, "write error");
        return 3;
    }
    flush_reliable(p->conn);
    return 1;
}

int32_t receive_unknown(int32_t ind)
{
    connection_type *c = &connections[ind];
    int8_t type = c->read_buf.ptr < c->read_buf.buf + c->read_buf.len ? (int8_t)*c->read_buf.ptr : 0;
    write_plain_logf("Unknown packet type (%d,%02x)", (int)type, (unsigned)c->state);
    return -1;
}

int32_t receive_discard(int32_t ind)
{
    connection_type *c = &connections[ind];
    int8_t type = c->read_buf.ptr < c->read_buf.buf + c->read_buf.len ? (int8_t)*c->read_buf.ptr : 0;
    write_plain_logf("Discarding packet %d while in state %02x", (int)type, (unsigned)c->state);
    c->read_buf.ptr = c->read_buf.buf + c->read_buf.len;
    return 0;
}

int32_t receive_quit(int32_t ind)
{
    uint8_t ch;
    int32_t n = packet_decode(&connections[ind].read_buf, "%c", &ch);
    if (n == 0)
        return HANDLER_WAIT;
    if (n < 0) {
        destroy_connection(ind, "receive error in quit");
        return HANDLER_FAILED;
    }
    connection_lost(ind);
    return HANDLER_CONSUMED;
}

int32_t receive_ack(int32_t ind)
{
    connection_type *c = &connections[ind];
    uint8_t ch;
    int32_t offset, sent_turn;
    int32_t n = packet_decode(&c->read_buf, "%c%ld%ld", &ch, &offset, &sent_turn);
    // Not all there yet: TCP may split any packet, so the bytes wait unread
    // for the next read, as every other receiver's do.
    if (n == 0)
        return HANDLER_WAIT;
    if (n < 0) {
        write_plain_logf("Cannot read ack packet (%d)", (int)n);
        destroy_connection(ind, "read error");
        return HANDLER_FAILED;
    }
    if (ch != 8) {
        write_plain_logf("Not an ack packet (%d)", (int)ch);
        destroy_connection(ind, "not ack");
        return HANDLER_FAILED;
    }
    int64_t diff = (int64_t)offset - c->reliable_acked;
    if (diff > c->reliable_queue.len) {
        write_plain_logf("Bad ack (diff=%ld,cru=%ld,c=%ld,len=%d)", (long)diff, (long)offset,
                  (long)c->reliable_acked, (int)c->reliable_queue.len);
        destroy_connection(ind, "bad ack");
        return HANDLER_FAILED;
    }
    if (diff <= 0)
        return HANDLER_CONSUMED;
    sockbuf_advance(&c->reliable_queue, (int32_t)diff);
    c->reliable_acked += (int32_t)diff;
    return HANDLER_CONSUMED;
}

// The character index of a playing connection, 0 when none.
static int32_t connection_player_index(const connection_type *c)
{
    if (c->conn_id < 0 || c->conn_id >= MAX_CONN_IDS)
        return 0;
    int32_t pi = player_of_conn_id[c->conn_id];
    if (pi < 1 || pi > NumPlayers || !Players_real[pi])
        return 0;
    return pi;
}

int32_t process_packets(int32_t ind)
{
    connection_type *c = &connections[ind];
    sockbuf_clear(&c->read_buf);
    if (keep_waiting_walk(ind))
        return HANDLER_WAIT;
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

    int32_t pi = connection_player_index(c);
    player_type *p = pi ? Players_real[pi] : nullptr;
    int n = NumPlayers;
    int16_t saved_energy = 0;
    int32_t result = 0;
    bool incomplete = false;
    while (c->state == CS_PLAY && c->read_buf.ptr < c->read_buf.buf + c->read_buf.len) {
        uint8_t type = *c->read_buf.ptr;
        if (type != PKT_KEEPALIVE)
            c->idle_count = 0;
        // A stream position, not a pointer: a handler that reads more moves
        // the unread bytes to the buffer's front.
        int64_t before = sockbuf_position(&c->read_buf);
        packet_handler_type handler = playing_handlers[type] ? playing_handlers[type] : receive_unknown;
        result = handler(ind);
        if (c->state == CS_FREE)
            return -1;
        if (sockbuf_position(&c->read_buf) == before) {
            // Nothing taken: the packet has not all arrived, or its type is
            // unknown (whose input is given up).
            incomplete = result != HANDLER_FAILED;
            break;
        }
        if (c->state == CS_PLAY)
            c->activity_turn = turn;
        if (result == HANDLER_FAILED)
            return -1;
        if (result == HANDLER_WAIT && p && NumPlayers == n && Players_real[pi] == p) {
            // The packet waits for energy: so must every later one of this
            // pass, so that commands run in the order they came.
            if (p->resting)
                interrupt_player(pi, false, false);
            if (p->energy != 0) {
                saved_energy = p->energy;
                p->energy = 0;
            }
        }
    }
    // The rest of a packet split across reads stays queued, behind the
    // packets that wait for energy, until its remaining bytes come.
    if (incomplete && c->state == CS_PLAY) {
        int32_t rest = (int32_t)(c->read_buf.buf + c->read_buf.len - c->read_buf.ptr);
        if (rest > 0 && sockbuf_write(&c->command_queue, c->read_buf.ptr, rest) != rest) {
            destroy_connection(ind, "Can't copy queued data to buffer");
            return -1;
        }
        c->read_buf.ptr += rest;
    }
    if (p && NumPlayers == n && Players_real[pi] == p && p->energy == 0)
        p->energy = saved_energy;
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
    int n_before = NumPlayers;
    process_packets(ind);
    if (c->state != CS_PLAY)
        return;
    if (NumPlayers == n_before) {
        if (int32_t pi = connection_player_index(c)) {
            player_type *p = Players_real[pi];
            if (p->notice)
                process_player_notices(pi);
            if (p->update)
                process_player_updates(pi);
            if (p->redraw)
                send_player_redraws(pi);
            if (p->window)
                process_player_windows(pi);
        }
    }
    if (c->state == CS_PLAY && c->reliable_queue.len > 0) {
        if (packet_encode_numbers<'c'>(&c->reliable_queue, (uint32_t)PKT_END) <= 0) {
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
    begin_send_batch();
    // A flush can destroy a connection and move the players: NumPlayers is
    // read again each time round.
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        if (!p || p->conn < 0 || p->conn >= max_connections)
            continue;
        connection_type *c = &connections[p->conn];
        if (c->state != CS_PLAY || p->new_level_flag)
            continue;
        if (c->reliable_queue.len == 0) {
            // What the socket could not take at an earlier flush is tried
            // again each tick, new output or not.
            if (c->write_buf.len > 0 && c->write_buf.sock != -1 &&
                sockbuf_flush(&c->write_buf) < 0)
                destroy_connection(p->conn, "flush error");
            continue;
        }
        if (packet_encode_numbers<'c'>(&c->reliable_queue, (uint32_t)PKT_END) <= 0) {
            destroy_connection(p->conn, "write error");
            continue;
        }
        flush_reliable(p->conn);
    }
    end_send_batch();
}
