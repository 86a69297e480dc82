// The playing input path: packets run through the handler table in order,
// wait for energy in order, survive being split across reads; the reliable
// queue is acknowledged and flushed without punishing a slow client.
#include "core/dispatch.h"
#include "core/net_server.h"
#include "packet_fixture.h"
#include "support/fixtures.h"

#include <vector>

namespace {

std::vector<int> ran;   // the values of the test packets carried out, in order

// Test packet 200: the type and a 32-bit value; carried out when the
// character has 10 energy, else put back behind the others.
int32_t receive_test_command(int32_t ind)
{
    connection_type *c = &connections[ind];
    uint8_t type;
    int32_t value;
    uint8_t *start = c->read_buf.ptr;
    int n = packet_decode(&c->read_buf, "%c%d", &type, &value);
    if (n <= 0)
        return n;
    player_type *p = Players_real[player_of_conn_id[c->conn_id]];
    if (p->energy < 10) {
        sockbuf_write(&c->command_queue, start, (int32_t)(c->read_buf.ptr - start));
        return 0;
    }
    p->energy -= 10;
    ran.push_back(value);
    return 2;
}

struct dispatch : packet_fixture {
    void SetUp() override
    {
        packet_fixture::SetUp();
        setup_playing_handlers();
        playing_handlers[200] = receive_test_command;
        ran.clear();
    }
    void TearDown() override
    {
        setup_playing_handlers();
        packet_fixture::TearDown();
    }
    void feed(int slot, const std::string &b)
    {
        sockbuf_write(&conns[slot].command_queue, b.data(), (int32_t)b.size());
    }
    // The socket side of a slot: reads nothing, sends into the stream.
    memory_stream_type stream;
    void attach_socket(int slot, long room = -1)
    {
        connection_type *c = &conns[slot];
        sockbuf_init(&c->read_buf, 99, READ_BUF_SIZE, SOCKBUF_READABLE | SOCKBUF_WRITABLE);
        sockbuf_init(&c->write_buf, 99, WRITE_BUF_SIZE, SOCKBUF_WRITABLE);
        stream.send_room = room;
        sockbuf_attach_memory(&c->write_buf, &stream);
        sockbuf_attach_memory(&c->read_buf, &stream);
    }
};

std::string command(int value)
{
    return bytes({200, (value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF});
}

TEST_F(dispatch, PacketsWaitingForEnergyKeepTheirOrder)
{
    player_type *p = add_player(0);
    attach_socket(0);
    p->energy = 15;
    feed(0, command(1) + command(2) + command(3));
    process_packets(0);
    EXPECT_EQ(ran, std::vector<int>({1}));
    // The energy left was kept aside and given back after the pass.
    EXPECT_EQ(p->energy, 5);
    EXPECT_EQ(conns[0].command_queue.len, 10);

    p->energy = 20;
    process_packets(0);
    EXPECT_EQ(ran, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(p->energy, 0);
    EXPECT_EQ(conns[0].command_queue.len, 0);
}

TEST_F(dispatch, APacketSplitAcrossReadsIsCarriedOutWhenItsRestComes)
{
    player_type *p = add_player(0);
    attach_socket(0);
    p->energy = 100;
    std::string two = command(7) + command(8);
    feed(0, two.substr(0, 7));   // the first packet and two bytes of the second
    process_packets(0);
    EXPECT_EQ(ran, std::vector<int>({7}));
    EXPECT_EQ(conns[0].command_queue.len, 2);
    feed(0, two.substr(7));
    process_packets(0);
    EXPECT_EQ(ran, std::vector<int>({7, 8}));
    EXPECT_EQ(conns[0].command_queue.len, 0);
}

TEST_F(dispatch, UnknownTypeDropsTheRestOfThePassAndTheConnectionStays)
{
    player_type *p = add_player(0);
    attach_socket(0);
    p->energy = 100;
    feed(0, command(1) + bytes({250}) + command(2));
    testing::internal::CaptureStderr();
    process_packets(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unknown packet type (-6,08)"), std::string::npos) << err;
    EXPECT_EQ(ran, std::vector<int>({1}));
    EXPECT_EQ(conns[0].state, CS_PLAY);
    process_packets(0);
    EXPECT_EQ(ran, std::vector<int>({1}));
}

TEST_F(dispatch, AnAcknowledgementOfFlushedDataIsAccepted)
{
    add_player(0);
    attach_socket(0);
    packet_encode(&conns[0].reliable_queue, "%c%d%d", 23, 1, 2);
    EXPECT_EQ(flush_reliable(0), 9);
    EXPECT_EQ(stream.output.size(), 9u);
    EXPECT_EQ(conns[0].reliable_queue.len, 0);
    // The client acknowledges what it received: the queue was already
    // emptied by the flush, and that is no fault of the client's.
    feed(0, bytes({8, 0, 0, 0, 9, 0, 0, 0, 1}));
    EXPECT_EQ(process_packets(0), 1);
    EXPECT_EQ(conns[0].state, CS_PLAY);
    feed(0, bytes({8, 0, 0, 0, 4, 0, 0, 0, 1}));   // an old one
    EXPECT_EQ(process_packets(0), 1);
    EXPECT_EQ(conns[0].state, CS_PLAY);
}

TEST_F(dispatch, AnAcknowledgementBeyondWhatWasSentEndsTheConnection)
{
    child_result r = run_in_child([this] {
        add_player(0);
        attach_socket(0);
        feed(0, bytes({8, 0, 0, 0, 10, 0, 0, 0, 1}));
        process_packets(0);
        std::printf("state %u\n", (unsigned)conns[0].state);
    });
    EXPECT_NE(r.err.find("Bad ack (diff=10,cru=10,c=0,len=0)"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"bad ack\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("state 0"), std::string::npos) << r.out;
}

TEST_F(dispatch, ASlowClientWaitsAndOneThatCannotKeepUpIsDroppedAlone)
{
    child_result r = run_in_child([this] {
        add_player(0);
        attach_socket(0, 4);   // the socket takes 4 bytes, then would block
        packet_encode(&conns[0].reliable_queue, "%c%d%d", 23, 1, 2);
        int32_t sent = flush_reliable(0);
        std::printf("sent %d left %d state %u\n", (int)sent, (int)conns[0].write_buf.len,
                    (unsigned)conns[0].state);
        // A batch larger than the room left in the write buffer.
        conns[0].reliable_queue.len = QUEUE_BUF_SIZE - 100;
        conns[0].write_buf.len = WRITE_BUF_SIZE - 1000;
        flush_reliable(0);
        std::printf("state %u\n", (unsigned)conns[0].state);
    });
    EXPECT_NE(r.out.find("sent 4 left 5 state 8"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Cannot write reliable data"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"write error\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("state 0"), std::string::npos) << r.out;
    // One slow client is no reason to save the whole world.
    EXPECT_EQ(r.out.find("panic"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("panic"), std::string::npos) << r.err;
}

TEST_F(dispatch, FlushingEndsEachBatchWithTheEndOfFrame)
{
    player_type *p = add_player(0);
    attach_socket(0);
    EXPECT_EQ(flush_player_packets(1), 1);   // nothing to send
    EXPECT_EQ(stream.output, "");
    packet_encode(&conns[0].reliable_queue, "%c", 50);
    p->new_level_flag = 1;
    EXPECT_EQ(flush_player_packets(1), 2);
    flush_all_players();
    EXPECT_EQ(stream.output, "");   // nothing leaves during a level change
    p->new_level_flag = 0;
    flush_all_players();
    EXPECT_EQ(stream.output, bytes({50, 11}));
    EXPECT_EQ(flush_player_packets(2), 0);
}

TEST_F(dispatch, WhatTheSocketCouldNotTakeGoesOutAtTheNextTickWithoutNewOutput)
{
    add_player(0);
    attach_socket(0);
    stream.send_room = 1;
    packet_encode(&conns[0].reliable_queue, "%c%c", 50, 51);
    flush_all_players();
    EXPECT_EQ(stream.output, bytes({50}));
    stream.send_room = -1;
    flush_all_players();   // the queue is empty; the rest still waits
    EXPECT_EQ(stream.output, bytes({50, 51, 11}));
}

}  // namespace
