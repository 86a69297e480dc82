// Commands sent faster than the character's energy allows: the first runs at
// once, the rest wait in the command queue and run on later game turns, in
// the order they came. A character on an open floor level in memory, whose
// connection reads from a memory stream, through the game turn.
#include "../player/player_fixture.h"
#include "core/client_packets.h"
#include "support/playing_connection.h"
#include "core/connection.h"
#include "core/dispatch.h"
#include "core/memory.h"
#include "core/net_server.h"
#include "core/protocol.h"
#include "core/speed_tables.h"
#include "core/tick.h"

#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> bytes;

// One action on the surface: 5 x 75.
constexpr int16_t ONE_ACTION = 375;
constexpr uint8_t EAST = 6;
constexpr uint8_t SOUTH = 2;
constexpr uint8_t NORTH = 8;

class UpkeepQueue : public PlayerWorld {
protected:
    memory_stream_type stream;
    player_type *p = nullptr;

    void SetUp() override
    {
        PlayerWorld::SetUp();
        ASSERT_TRUE(alloc_connections());
        turn = 1000;
        setup_playing_handlers();
        install_client_packet_handlers(playing_handlers);

        connection_type *c = open_playing_connection(0, {.char_name = "Strider", .real_name = "alice"});
        sockbuf_attach_memory(&c->read_buf, &stream);
        sockbuf_attach_memory(&c->write_buf, &stream);

        p = add_standing("Strider", 10, 10);
        p->conn = 0;
        p->id = 7;
        p->lev = 10;
        p->pspeed = 110;
        p->mhp = p->chp = 100;
        p->food = 5000;
        p->store_num = -1;
        p->current_spell = -1;
        player_of_conn_id[c->conn_id] = NumPlayers;
    }

    void TearDown() override
    {
        for (int32_t i = 0; i < max_connections; i++)
            if (connections[i].state != CS_FREE)
                destroy_connection(i, "test over");
        PlayerWorld::TearDown();
    }

    // The bytes arrive together, in one read of the socket.
    void send(const bytes &b)
    {
        memory_stream_feed(&stream, b.data(), b.size());
        playing_input(0);
    }

    bytes waiting() const
    {
        const sockbuf_type &q = connections[0].command_queue;
        return bytes(q.buf, q.buf + q.len);
    }

    // Game turns until the command queue is empty; how many it took.
    int turns_until_queue_empty(int limit)
    {
        for (int n = 1; n <= limit; n++) {
            game_tick();
            if (connections[0].state != CS_PLAY)
                return -1;
            if (connections[0].command_queue.len == 0)
                return n;
        }
        return -1;
    }
};

} // namespace

TEST_F(UpkeepQueue, SecondWalkOfOneReadWaitsForEnergyAndRunsOnALaterTurn)
{
    p->energy = ONE_ACTION;
    send({PKT_WALK, EAST, PKT_WALK, SOUTH});

    // The first step at once, with all the energy there was.
    EXPECT_EQ(p->py, 10);
    EXPECT_EQ(p->px, 11);
    EXPECT_EQ(p->energy, 0);
    // The second waits.
    EXPECT_EQ(waiting(), (bytes{PKT_WALK, SOUTH}));

    // Until the energy of one action has come back it stays where it is.
    int needed = ONE_ACTION / speed_energy_table[110];   // 37 turns leave 370
    for (int i = 0; i < needed; i++) {
        game_tick();
        ASSERT_EQ(p->py, 10) << "after " << i + 1 << " turns";
        ASSERT_EQ(p->px, 11);
        ASSERT_EQ(waiting(), (bytes{PKT_WALK, SOUTH}));
    }
    EXPECT_LT(p->energy, ONE_ACTION);

    // The turn after the energy is enough, the step is taken.
    EXPECT_EQ(turns_until_queue_empty(3), 2);
    EXPECT_EQ(p->py, 11);
    EXPECT_EQ(p->px, 11);
    EXPECT_LT(p->energy, ONE_ACTION);

    // Nothing more is left to run.
    for (int i = 0; i < 80; i++)
        game_tick();
    EXPECT_EQ(p->py, 11);
    EXPECT_EQ(p->px, 11);
}

TEST_F(UpkeepQueue, AWaitingWalkIsReplacedByTheNextAndRunsOnce)
{
    p->energy = ONE_ACTION;
    send({PKT_WALK, EAST, PKT_WALK, NORTH, PKT_WALK, SOUTH});
    EXPECT_EQ(p->px, 11);
    // The later walk took the place of the one waiting.
    EXPECT_EQ(waiting(), (bytes{PKT_WALK, SOUTH}));
    // A walk sent in a later read while one waits replaces it too.
    send({PKT_WALK, EAST});
    EXPECT_EQ(waiting(), (bytes{PKT_WALK, EAST}));

    EXPECT_GT(turns_until_queue_empty(60), 0);
    EXPECT_EQ(p->py, 10);
    EXPECT_EQ(p->px, 12);
}

TEST_F(UpkeepQueue, AWalkBehindAnotherWaitingCommandIsDropped)
{
    p->energy = ONE_ACTION;
    // A potion from pack slot 3 waits behind the first step; the walk behind
    // it is dropped, both in the same read and in a later one.
    const bytes quaff = {PKT_QUAFF, 0, 3};
    send({PKT_WALK, EAST, PKT_QUAFF, 0, 3, PKT_WALK, SOUTH});
    EXPECT_EQ(p->px, 11);
    EXPECT_EQ(waiting(), quaff);
    send({PKT_WALK, SOUTH});
    EXPECT_EQ(waiting(), quaff);

    EXPECT_GT(turns_until_queue_empty(60), 0);
    for (int i = 0; i < 80; i++)
        game_tick();
    EXPECT_EQ(p->py, 10);
    EXPECT_EQ(p->px, 11);
}
