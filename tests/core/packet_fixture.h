// Players with playing connections whose reliable queues live in memory, so
// the bytes a sender queues can be compared exactly.
#pragma once

#include "core/connection.h"
#include "core/sockbuf.h"
#include "player/player.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

struct packet_fixture : ::testing::Test {
    static constexpr int SLOTS = 4;
    connection_type conns[SLOTS] = {};
    connection_type *saved_connections = nullptr;
    int32_t saved_max = 0;

    void SetUp() override
    {
        saved_connections = connections;
        saved_max = max_connections;
        connections = conns;
        max_connections = SLOTS;
        NumPlayers = 0;
    }
    void TearDown() override
    {
        for (int i = 1; i <= NumPlayers; i++) {
            free_player_record(Players_real[i]);
            set_player_slot(i, nullptr);
        }
        NumPlayers = 0;
        for (connection_type &c : conns) {
            sockbuf_cleanup(&c.reliable_queue);
            sockbuf_cleanup(&c.command_queue);
            sockbuf_cleanup(&c.read_buf);
            sockbuf_cleanup(&c.write_buf);
        }
        connections = saved_connections;
        max_connections = saved_max;
    }
    // A character at the next index on connection slot `slot`, in `state`.
    player_type *add_player(int slot, uint32_t state = CS_PLAY)
    {
        connection_type *c = &conns[slot];
        sockbuf_init(&c->reliable_queue, -1, QUEUE_BUF_SIZE,
                     SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
        sockbuf_init(&c->command_queue, -1, QUEUE_BUF_SIZE,
                     SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
        c->state = state;
        c->conn_id = slot;
        player_type *p = alloc_player_record();
        p->conn = slot;
        p->id = 100 + slot;
        NumPlayers++;
        set_player_slot(NumPlayers, p);
        player_of_conn_id[slot] = NumPlayers;
        return p;
    }
    // What the slot's reliable queue holds, then emptied.
    std::string queued(int slot)
    {
        sockbuf_type *q = &conns[slot].reliable_queue;
        std::string s((const char *)q->buf, (size_t)q->len);
        sockbuf_clear(q);
        return s;
    }
};

// Bytes from a list of values, for expected packets.
inline std::string bytes(std::initializer_list<int> v)
{
    std::string s;
    for (int b : v)
        s.push_back((char)(uint8_t)b);
    return s;
}
