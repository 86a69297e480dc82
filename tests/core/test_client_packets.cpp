// The receivers of the playing state, fed through a connection whose character
// plays: complete, cut short and out-of-range packets of every type, the
// energy check and the command queue, repeats, mind links, the walk rule, and
// the refusals of the administrators' packet and of the information file.
#include "core/client_packets.h"
#include "core/connection.h"
#include "core/dispatch.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/net_server.h"
#include "core/tick.h"
#include "data/paths.h"
#include "player/pending.h"
#include "player/player.h"
#include "script/script_host.h"
#include "support/playing_connection.h"
#include "support/fixtures.h"
#include "world/cave.h"
#include "world/worldpos.h"
#include "support/restored.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

typedef std::vector<uint8_t> bytes;

// A whole action on the surface costs 5 x 75.
constexpr int16_t ENOUGH = 1000;

struct client_packets_test : ::testing::Test {
    memory_stream_type streams[4];

    void SetUp() override
    {
        alloc_player_table();
        ASSERT_TRUE(alloc_connections());
        NumPlayers = 0;
        turn = 1000;
        setup_playing_handlers();
        install_client_packet_handlers(playing_handlers);
    }

    void TearDown() override
    {
        for (int32_t i = 0; i < max_connections; i++)
            if (connections[i].state != CS_FREE)
                destroy_connection(i, "test over");
    }

    int add_player(int32_t slot, const char *name, int32_t id)
    {
        connection_type *c = open_playing_connection(
            slot, {.char_name = name, .real_name = "alice", .addr = "1.1.1.1", .host = "box"});
        // The socket has nothing more to give: a short packet waits.
        sockbuf_attach_memory(&c->read_buf, &streams[slot]);

        player_type *p = alloc_player_record();
        p->conn = slot;
        p->id = id;
        std::snprintf(p->name, sizeof p->name, "%s", name);
        p->py = 5;
        p->px = 5;
        p->store_num = -1;
        p->current_spell = -1;
        set_player_slot(++NumPlayers, p);
        player_of_conn_id[c->conn_id] = NumPlayers;
        return NumPlayers;
    }

    // Puts the bytes into the read buffer and runs the receiver of their
    // type; *used is how far the read position moved.
    int32_t feed(int32_t slot, const bytes &b, int32_t *used = nullptr)
    {
        connection_type *c = &connections[slot];
        sockbuf_clear(&c->read_buf);
        sockbuf_write(&c->read_buf, b.data(), (int32_t)b.size());
        int32_t r = playing_handlers[b[0]](slot);
        if (used && c->state != CS_FREE)
            *used = (int32_t)(c->read_buf.ptr - c->read_buf.buf);
        return r;
    }

    bytes queued(int32_t slot)
    {
        const sockbuf_type &q = connections[slot].command_queue;
        return bytes(q.buf, q.buf + q.len);
    }
};

struct packet_case {
    const char *what;
    bytes packet;
    bool energy;   // waits in the command queue without energy
    int32_t done;  // the result with energy
};

// One valid packet of every type handled here.
const packet_case all_packets[] = {
    {"afk", {13}, false, 2},
    {"chat", {46, 'h', 'i', 0}, false, 1},
    {"direction", {60, 3}, false, 1},
    {"item choice", {61, 0, 2}, false, 1},
    {"store sell", {62, 0, 2, 0, 1}, false, 1},
    {"party", {63, 0, 1, 'T', 0}, false, 1},
    {"special file", {64, 3, 0, 0}, false, 1},
    {"skill", {65, 0, 0, 0, 12}, false, 1},
    {"mind link", {67}, false, 2},
    {"store examine", {68, 0, 1}, false, 1},
    {"ignored", {69, 1}, false, 2},
    {"walk", {70, 6}, true, 2},
    // A run with no level in memory waits for one, like a run without energy.
    {"run", {71, 6}, true, 0},
    {"tunnel", {72, 6}, true, 2},
    {"aim wand", {73, 0, 2, 6}, true, 2},
    {"drop", {74, 0, 2, 0, 1}, true, 2},
    {"fire", {75, 5}, true, 2},
    {"stay", {76}, false, 2},
    {"destroy", {77, 0, 2, 0, 1}, true, 2},
    {"look", {78, 6}, false, 1},
    {"open", {80, 6}, true, 2},
    {"quaff", {82, 0, 2}, true, 2},
    {"read", {83, 0, 2}, true, 2},
    {"search", {84}, true, 2},
    {"take off", {85, 0, 24}, true, 2},
    {"use staff", {86, 0, 2}, true, 2},
    {"throw", {87, 6, 0, 2}, true, 2},
    {"wield", {88, 0, 2}, true, 2},
    {"zap", {89, 0, 2}, true, 2},
    {"target", {90, 0, 1}, false, 1},
    {"inscribe", {91, 0, 2, '@', 'q', '1', 0}, false, 1},
    {"uninscribe", {92, 0, 2}, false, 1},
    {"activate", {93, 0, 30}, true, 2},
    {"bash", {94, 6}, true, 2},
    {"disarm", {95, 6}, true, 2},
    {"eat", {96, 0, 2}, true, 2},
    {"refill", {97, 0, 2}, true, 2},
    {"locate", {98, 6}, false, 1},
    {"map", {99, 1}, false, 1},
    {"search mode", {100}, false, 1},
    {"close", {103, 6}, true, 2},
    {"go up", {105}, true, 2},
    {"go down", {106}, true, 2},
    {"store purchase", {107, 0, 1, 0, 1}, false, 1},
    {"redraw", {108}, false, 1},
    {"store confirm", {109}, false, 1},
    {"drop gold", {110, 0, 0, 0, 100}, true, 2},
    {"redraw flags", {111, 1}, false, 1},
    {"ghost power", {113, 0, 1}, true, 2},
    {"steal", {115, 6}, true, 2},
    {"target friendly", {117, 0, 1}, false, 1},
    {"house", {120, 0, 1, 'x', 0}, false, 1},
    {"clear queue", {123}, false, 1},
    {"observe", {151, 0, 2}, false, 1},
    {"spike", {152, 6}, true, 2},
    {"guild", {153, 0, 4, 0}, false, 1},
    {"skill use", {155, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, 2},
    {"building key", {156, '?'}, true, 2},
    {"building command", {159, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 5}, false, 1},
};

TEST_F(client_packets_test, every_packet_waits_when_cut_short_and_queues_without_energy)
{
    add_player(0, "Hero", 100);
    for (const packet_case &k : all_packets) {
        SCOPED_TRACE(k.what);
        player_type *p = Players_real[1];
        // Cut short anywhere: nothing is taken and nothing happens.
        for (size_t cut = 1; cut < k.packet.size(); cut++) {
            int32_t used = -1;
            EXPECT_EQ(feed(0, bytes(k.packet.begin(), k.packet.begin() + cut), &used), 0) << cut;
            EXPECT_EQ(used, 0) << cut;
        }
        EXPECT_TRUE(queued(0).empty());

        // Without energy an energy packet goes back into the queue unchanged.
        p->energy = 0;
        p->command_rep = 0;
        int32_t used = -1;
        int32_t r = feed(0, k.packet, &used);
        EXPECT_EQ(used, (int32_t)k.packet.size());
        if (k.energy) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(queued(0), k.packet);
        } else {
            EXPECT_EQ(r, k.done);
            EXPECT_TRUE(queued(0).empty());
        }
        sockbuf_clear(&connections[0].command_queue);

        // With energy it is carried out.
        p->energy = ENOUGH;
        p->command_rep = 0;
        EXPECT_EQ(feed(0, k.packet), k.done);
        sockbuf_clear(&connections[0].command_queue);
        EXPECT_EQ(connections[0].state, CS_PLAY);
    }
}

// The packets of every row that the list above leaves out, because carried
// out whole they end the pass or the character: each still waits whole when
// it comes in pieces. Packet 8, the acknowledgement, is the transport's own.
const packet_case more_packets[] = {
    {"acknowledgement", {8, 0, 0, 0, 0, 0, 0, 0, 1}, false, 1},
    {"rest", {112}, true, 2},
    {"suicide", {114}, false, 1},
    {"admin build", {118, 0, 0, 0}, false, 2},
    {"quick read", {119}, false, -1},
    {"file transfer abort", {14, 5, 0, 1}, false, 1},
};

// The bytes a read of the socket brings, handled as the playing input does:
// appended to the command queue, then the queue runs.
static void arrive(int32_t slot, memory_stream_type *stream, const bytes &b)
{
    connection_type *c = &connections[slot];
    memory_stream_feed(stream, b.data(), b.size());
    sockbuf_clear(&c->read_buf);
    ASSERT_GT(sockbuf_read(&c->read_buf), 0);
    sockbuf_write(&c->command_queue, c->read_buf.buf, c->read_buf.len);
    process_packets(slot);
}

TEST_F(client_packets_test, every_receiver_split_at_every_byte_keeps_the_stream_aligned)
{
    add_player(0, "Hero", 100);
    player_type *p = Players_real[1];
    p->admin_wiz = 1;   // the building packet is refused to others, input and all
    std::vector<packet_case> cases(std::begin(all_packets), std::end(all_packets));
    cases.insert(cases.end(), std::begin(more_packets), std::end(more_packets));
    packet_case options = {"options", bytes(1 + CLIENT_OPTION_BYTES, 0), false, 1};
    options.packet[0] = 116;
    cases.push_back(options);
    // Every row of the table has its case, so a new row cannot go untested.
    for (int i = 0; i < client_receiver_count; i++) {
        const receiver_type &row = client_receivers[i];
        bool found = false;
        for (const packet_case &k : cases)
            found = found || k.packet[0] == row.type;
        EXPECT_TRUE(found) << "no case for row " << (int)row.type << " (" << row.name << ")";
        EXPECT_EQ(client_receiver(row.type), &row);
    }
    for (const packet_case &k : cases) {
        SCOPED_TRACE(k.what);
        const receiver_type *row = client_receiver(k.packet[0]);
        if (row) {
            EXPECT_EQ(row->energy != ENERGY_NONE, k.energy);
        }
        // Packet 67 behind it toggles its mark once when the stream is
        // still aligned; the packet itself was carried out or waits whole.
        for (size_t cut = 1; cut < k.packet.size(); cut++) {
            SCOPED_TRACE(cut);
            p->energy = ENOUGH;
            p->command_rep = 0;
            p->esp_link_flags = 0;
            sockbuf_clear(&connections[0].command_queue);
            arrive(0, &streams[0], bytes(k.packet.begin(), k.packet.begin() + cut));
            ASSERT_EQ(connections[0].state, CS_PLAY);
            EXPECT_EQ(queued(0), bytes(k.packet.begin(), k.packet.begin() + cut));
            bytes rest(k.packet.begin() + cut, k.packet.end());
            rest.push_back(67);
            arrive(0, &streams[0], rest);
            ASSERT_EQ(connections[0].state, CS_PLAY);
            EXPECT_EQ(p->esp_link_flags, 0x20);
            bytes left = queued(0);
            EXPECT_TRUE(left.empty() || left == k.packet) << testing::PrintToString(left);
        }
    }
    sockbuf_clear(&connections[0].command_queue);
}

TEST_F(client_packets_test, a_packet_completed_by_a_later_read_waits_whole_for_energy)
{
    add_player(0, "Hero", 100);
    Players_real[1]->energy = 0;
    connection_type *c = &connections[0];
    // A stay, then a close whose direction is still in the socket: reading
    // it moves the close to the buffer's front.
    const uint8_t first[] = {76, 103};
    sockbuf_write(&c->command_queue, first, 2);
    memory_stream_feed(&streams[0], "\x06", 1);
    process_packets(0);
    EXPECT_EQ(c->state, CS_PLAY);
    EXPECT_EQ(queued(0), (bytes{103, 6}));
}

TEST_F(client_packets_test, out_of_range_values_are_refused_before_use)
{
    add_player(0, "Hero", 100);
    Players_real[1]->store_num = 2;   // inside a store for the stock slots
    const bytes refused[] = {
        {70, 0},   {70, 10},  {70, 255},           // walk: steps 1 to 9
        {71, 0},   {71, 200},                      // run
        {72, 10},  {75, 12},  {60, 10},  {78, 99}, // directions 0 to 9
        {82, 0, 38},        {82, 0x80, 0x00},      // items: slot 37 is the last
        {73, 0, 2, 10},     {87, 10, 0, 2},        // a good item, a bad direction
        {87, 6, 0x7f, 0xff},                       // a bad item
        {62, 0xff, 0xff, 0, 1},                    // selling a floor object
        {65, 0, 0, 0, 128}, {65, 0xff, 0xff, 0xff, 0xff},
        {68, 0, 48},        {107, 0xff, 0xff, 0, 1},  // stock slots 0 to 47
        {155, 10, 0, 40, 0, 1, 0, 0, 0, 0, 0},     // a trap kit from no slot
        {155, 12, 0, 1, 0xff, 0xfe, 0, 0, 0, 0, 0},
    };
    for (const bytes &b : refused) {
        SCOPED_TRACE(testing::PrintToString(b));
        Players_real[1]->energy = ENOUGH;
        int32_t used = -1;
        EXPECT_EQ(feed(0, b, &used), 1);
        EXPECT_EQ(used, (int32_t)b.size());
        EXPECT_TRUE(queued(0).empty());
        EXPECT_EQ(Players_real[1]->energy, ENOUGH);
    }
}

TEST_F(client_packets_test, a_waiting_walk_is_replaced_and_one_behind_another_command_is_dropped)
{
    add_player(0, "Hero", 100);
    EXPECT_EQ(feed(0, {70, 4}), 0);
    EXPECT_EQ(feed(0, {70, 8}), 0);
    EXPECT_EQ(queued(0), (bytes{70, 8}));

    sockbuf_clear(&connections[0].command_queue);
    EXPECT_EQ(feed(0, {82, 0, 3}), 0);
    EXPECT_EQ(feed(0, {70, 2}), 1);
    EXPECT_EQ(queued(0), (bytes{82, 0, 3}));
}

// A walk queued for lack of energy goes through the queue's pass every turn
// until the energy comes: each pass leaves what a full read of it leaves (the
// same bytes queued, both buffers' stream positions two bytes on, the
// connection active, a repeat ended), and the walk is taken once the energy
// suffices; a runner, a rester or a mind link still get their own rules.
TEST_F(client_packets_test, a_walk_waiting_for_energy_passes_the_queue_as_a_full_read_does)
{
    add_player(0, "Hero", 100);
    player_type *p = Players_real[1];
    connection_type *c = &connections[0];
    const uint8_t walk[2] = {70, 6};
    sockbuf_write(&c->command_queue, walk, 2);
    p->energy = 100;
    for (int pass = 1; pass <= 3; pass++) {
        int64_t read_at = sockbuf_position(&c->read_buf),
                queue_at = sockbuf_position(&c->command_queue);
        c->idle_count = 7;
        p->command_rep = pass == 2 ? 72 : 0;
        turn = 2000 + pass;
        EXPECT_EQ(process_packets(0), 0) << pass;
        EXPECT_EQ(queued(0), (bytes{70, 6})) << pass;
        EXPECT_EQ(sockbuf_position(&c->read_buf), read_at + 2) << pass;
        EXPECT_EQ(sockbuf_position(&c->command_queue), queue_at + 2) << pass;
        EXPECT_EQ(c->idle_count, 0) << pass;
        EXPECT_EQ(c->activity_turn, 2000 + pass) << pass;
        EXPECT_EQ(p->command_rep, pass == 2 ? -1 : 0) << pass;
        EXPECT_EQ(p->energy, 100) << pass;
        EXPECT_EQ(p->px, 5) << pass;
    }

    // A rest or a run is interrupted by the walk, which is dropped.
    p->resting = 1;
    EXPECT_EQ(process_packets(0), 1);
    EXPECT_EQ(p->resting, 0);
    EXPECT_TRUE(queued(0).empty());

    // Moved by his partner, he waits for the partner's energy, not his own.
    add_player(1, "Partner", 101);
    player_type *partner = Players_real[2];
    partner->energy = 100;
    p->esp_link = 101;
    p->esp_link_type = 1;
    p->esp_link_flags = LINKF_MOVE;
    p->energy = ENOUGH;
    sockbuf_write(&c->command_queue, walk, 2);
    EXPECT_EQ(process_packets(0), 0);
    EXPECT_EQ(queued(0), (bytes{70, 6}));
    EXPECT_EQ(p->energy, ENOUGH);
}

TEST_F(client_packets_test, walking_stops_a_run_and_cancels_a_repeat)
{
    add_player(0, "Hero", 100);
    player_type *p = Players_real[1];
    p->energy = ENOUGH;
    p->running = 1;
    EXPECT_EQ(feed(0, {70, 4}), 1);
    p->running = 0;
    p->command_rep = 72;
    EXPECT_EQ(feed(0, {70, 4}), 2);
    EXPECT_EQ(p->command_rep, -1);
}

TEST_F(client_packets_test, a_cancelled_repeat_drops_the_next_packet_and_a_running_one_requeues)
{
    add_player(0, "Hero", 100);
    player_type *p = Players_real[1];
    p->energy = ENOUGH;
    p->command_rep = -1;
    int32_t used = -1;
    EXPECT_EQ(feed(0, {72, 6}, &used), 0);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(p->command_rep, 0);
    EXPECT_TRUE(queued(0).empty());

    // A tunnel that has not finished comes back for the next turn.
    p->command_rep = 72;
    EXPECT_EQ(feed(0, {72, 6}), 2);
    EXPECT_EQ(queued(0), (bytes{72, 6}));
}

TEST_F(client_packets_test, a_repeating_command_that_waits_for_energy_is_carried_out_later)
{
    add_player(0, "Hero", 100);
    player_type *p = Players_real[1];
    p->energy = 0;
    p->command_rep = 0;
    EXPECT_EQ(feed(0, {84}), 0);
    EXPECT_EQ(queued(0), (bytes{84}));
    EXPECT_EQ(p->command_rep, 0);
    sockbuf_clear(&connections[0].command_queue);

    // Taken from the queue once the energy has come, it is carried out.
    p->energy = ENOUGH;
    EXPECT_EQ(feed(0, {84}), 2);
    EXPECT_LT(p->energy, ENOUGH);
    sockbuf_clear(&connections[0].command_queue);

    // Waiting, it still ends another command's repeat.
    p->energy = 0;
    p->command_rep = 72;
    EXPECT_EQ(feed(0, {84}), 0);
    EXPECT_EQ(p->command_rep, -1);
}

TEST_F(client_packets_test, run_toward_five_does_nothing)
{
    add_player(0, "Hero", 100);
    Players_real[1]->energy = ENOUGH;
    EXPECT_EQ(feed(0, {71, 5}), 1);
    EXPECT_TRUE(queued(0).empty());
    // A confused runner only walks, and waits as a walk.
    Players_real[1]->energy = 0;
    Players_real[1]->confused = 10;
    EXPECT_EQ(feed(0, {71, 3}), 0);
    EXPECT_EQ(queued(0), (bytes{70, 3}));
}

TEST_F(client_packets_test, fire_without_shots_costs_one_action_and_never_divides_by_zero)
{
    add_player(0, "Hero", 100);
    player_type *p = Players_real[1];
    p->num_fire = 0;
    p->energy = 374;
    EXPECT_EQ(feed(0, {75, 5}), 0);
    sockbuf_clear(&connections[0].command_queue);
    p->num_fire = 2;
    p->energy = 188;
    EXPECT_EQ(feed(0, {75, 5}), 2);
}

TEST_F(client_packets_test, idle_packets_switch_to_away_after_thirty_and_others_restart_the_count)
{
    add_player(0, "Hero", 100);
    player_type *p = Players_real[1];
    p->option_spare1 = 1;   // the auto-away option byte
    connection_type *c = &connections[0];
    auto run = [&](const bytes &b) {
        sockbuf_write(&c->command_queue, b.data(), (int32_t)b.size());
        process_packets(0);
    };
    for (int i = 0; i < 30; i++)
        run({13});
    EXPECT_EQ(p->afk, 0);
    run({108});
    for (int i = 0; i < 30; i++)
        run({13});
    EXPECT_EQ(p->afk, 0);
    run({13});
    EXPECT_NE(p->afk, 0);
}

TEST_F(client_packets_test, options_cut_short_store_nothing)
{
    add_player(0, "Hero", 100);
    bytes b(97, 1);
    b[0] = 116;
    int32_t used = -1;
    EXPECT_EQ(feed(0, bytes(b.begin(), b.begin() + 51), &used), 0);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(Players_real[1]->always_pickup, 0);
    EXPECT_EQ(feed(0, b, &used), 1);
    EXPECT_EQ(used, 97);
    EXPECT_EQ(Players_real[1]->always_pickup, 1);
    EXPECT_EQ(Players_real[1]->easy_open, 1);
    EXPECT_EQ(Players_real[1]->option_spare1, 1);
}

TEST_F(client_packets_test, option_seventy_seven_is_the_wish_for_silence)
{
    add_player(0, "Hero", 100);
    for (int option : {76, 77, 78}) {
        bytes b(97, 0);
        b[0] = 116;
        b[1 + option] = 1;
        EXPECT_EQ(feed(0, b), 1);
        EXPECT_EQ(Players_real[1]->silent_mode, option == 77 ? 1 : 0) << option;
        EXPECT_EQ(Players_real[1]->always_pickup, 0) << option;
    }
}

TEST_F(client_packets_test, a_mind_link_acts_for_the_partner_and_ends_when_he_has_gone)
{
    add_player(0, "Seer", 100);
    int partner = add_player(1, "Body", 200);
    player_type *p = Players_real[1];
    p->esp_link_type = 1;
    p->esp_link = 200;
    p->esp_link_flags = 0x02;
    p->energy = 0;
    Players_real[partner]->energy = ENOUGH;
    EXPECT_EQ(feed(0, {70, 4}), 2);   // the partner had the energy
    EXPECT_TRUE(queued(0).empty());

    p->esp_link = 999;   // nobody online has this id
    EXPECT_EQ(feed(0, {70, 4}), 0);
    EXPECT_EQ(p->esp_link, 0);
    EXPECT_EQ(p->esp_link_type, 0);
    EXPECT_EQ(p->esp_link_flags, 0);
    EXPECT_EQ(queued(0), (bytes{70, 4}));

    // Without a link packet 67 only flips its own mark.
    EXPECT_EQ(feed(0, {67}), 2);
    EXPECT_EQ(p->esp_link_flags, 0x20);
}

TEST_F(client_packets_test, quick_read_without_a_scroll_fails)
{
    add_player(0, "Hero", 100);
    EXPECT_EQ(feed(0, {119}), -1);
}

TEST_F(client_packets_test, rest_takes_its_energy_and_never_on_a_void_jumpgate)
{
    wild_grid[0][0].terrain = 10;
    player_type *p = Players_real[add_player(0, "Hero", 100)];
    alloc_level_cave(&p->wpos);
    level_cave cave = find_level_cave(&p->wpos);
    ASSERT_NE(cave, nullptr);
    p->mhp = 10;
    p->chp = 5;
    p->energy = 800;
    set_grid_feature(cave, 5, 5, 160);
    EXPECT_EQ(feed(0, {112}), 2);
    EXPECT_EQ(p->resting, 0);
    set_grid_feature(cave, 5, 5, 1);
    EXPECT_EQ(feed(0, {112}), 2);
    EXPECT_EQ(p->resting, 1);
    EXPECT_EQ(p->energy, 800 - (10 * 75 - 1));
    // Resting again stops the rest.
    EXPECT_EQ(feed(0, {112}), 2);
    free_level_cave(&p->wpos);
}

// A burst of redraw requests lights or darkens the surface once a turn; the
// later ones of that turn only set the redraw bits.
TEST_F(client_packets_test, redraw_requests_run_the_light_pass_at_most_once_a_turn)
{
    wild_grid[0][0].terrain = 10;
    player_type *p = Players_real[add_player(0, "Hero", 100)];
    alloc_level_cave(&p->wpos);
    level_cave cave = find_level_cave(&p->wpos);
    ASSERT_NE(cave, nullptr);
    auto flip = [&] { cave[20][20].info ^= CELL_GLOW; };
    arrive(0, &streams[0], {108});
    uint16_t passed = cave[20][20].info;
    flip();

    // A whole read of requests in the same turn: no further pass.
    bytes burst(READ_BUF_SIZE, 108);
    p->update = p->redraw = p->window = 0;
    arrive(0, &streams[0], burst);
    EXPECT_NE(cave[20][20].info, passed);
    EXPECT_EQ(p->window & PW_MAP, PW_MAP);
    EXPECT_EQ(p->redraw & (PR_EXTRA | PR_BASIC | PR_MESSAGE), PR_EXTRA | PR_BASIC | PR_MESSAGE);
    EXPECT_TRUE(queued(0).empty());

    // The next turn's first request runs the pass again.
    turn++;
    arrive(0, &streams[0], burst);
    EXPECT_EQ(cave[20][20].info, passed);
    free_level_cave(&p->wpos);
}

// The administrators' building packet: a player who may not build here has
// his input dropped, whatever operation he names.
TEST_F(client_packets_test, building_operations_are_refused_to_players_who_may_not_build)
{
    add_player(0, "Hero", 100);
    connection_type *c = &connections[0];
    for (int op = 1; op <= 9; op++) {
        SCOPED_TRACE(op);
        bytes b = {118, 0, (uint8_t)op, 'x', 0, 70, 4};   // a walk follows
        packet_encode(&c->reliable_queue, "%c", 11);
        sockbuf_write(&c->command_queue, b.data(), (int32_t)b.size());
        Players_real[1]->energy = 0;
        process_packets(0);
        EXPECT_TRUE(queued(0).empty());   // the walk behind it never ran
        EXPECT_EQ(c->reliable_queue.len, 0);
    }
}

bool test_is_admin(int Ind)
{
    player_type *p = player_at_index(Ind);
    return p && (p->admin_wiz || p->admin_dm);
}

// A script directory in a fresh directory, and administrators known to the
// script host, for the life of the object.
struct script_directory {
    temp_dir dir;
    std::string scpt = dir.file("scpt");
    restored<char *> kept_script_path{lib_dir_scpt};
    script_directory()
    {
        mkdir(scpt.c_str(), 0755);
        lib_dir_scpt = const_cast<char *>(scpt.c_str());
        script_player_access access = {};
        access.is_admin = test_is_admin;
        script_set_player_access(access);
    }
    ~script_directory()
    {
        lib_dir_scpt = nullptr;
        script_set_player_access(script_player_access{});
    }
};

TEST_F(client_packets_test, script_uploads_take_plain_names_in_the_script_directory_only)
{
    script_directory scripts;
    temp_dir &dir = scripts.dir;

    add_player(0, "Wiz", 100);
    Players_real[1]->admin_wiz = 1;
    auto upload = [&](const std::string &text) {
        bytes b = {118, 0, 7};
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0);
        EXPECT_EQ(feed(0, b), 2);
        EXPECT_EQ(feed(0, {118, 0, 8, 0}), 2);
    };
    upload("w../escaped.lua");
    upload("w/tmp/escaped.lua");
    upload("w~/escaped.lua");
    struct stat st;
    EXPECT_NE(stat(dir.file("escaped.lua").c_str(), &st), 0);
    upload("wfine.lua");
    EXPECT_EQ(stat(dir.file("scpt/fine.lua").c_str(), &st), 0);

    // A player who is no administrator uploads nothing, plain name or not.
    Players_real[1]->admin_wiz = 0;
    upload("wother.lua");
    EXPECT_NE(stat(dir.file("scpt/other.lua").c_str(), &st), 0);
}

// A name with a path in it is refused by the receiver itself, whatever the
// path: up and out, absolute, or under a directory called "~".
TEST_F(client_packets_test, a_script_upload_name_with_a_path_is_refused_before_the_upload)
{
    script_directory scripts;
    const temp_dir &dir = scripts.dir;
    const std::string &scpt = scripts.scpt;
    mkdir((scpt + "/~").c_str(), 0755);
    mkdir((scpt + "/tmp").c_str(), 0755);
    add_player(0, "Wiz", 100);
    Players_real[1]->admin_wiz = 1;

    const std::string names[] = {"../escaped.lua", dir.file("escaped.lua"), "~/escaped.lua",
                                 "tmp/escaped.lua"};
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        child_result r = run_in_child([&] {
            bytes b = {118, 0, 7, 'w'};
            b.insert(b.end(), name.begin(), name.end());
            b.push_back(0);
            int32_t sent = feed(0, b);
            int32_t closed = feed(0, {118, 0, 8, 0});
            _exit(sent == 2 && closed == 2 ? 0 : 3);
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("Refused script upload from Wiz: not a plain file name\n"),
                  std::string::npos)
            << r.out;
    }
    struct stat st;
    EXPECT_NE(stat(dir.file("escaped.lua").c_str(), &st), 0);
    EXPECT_NE(stat((scpt + "/~/escaped.lua").c_str(), &st), 0);
    EXPECT_NE(stat((scpt + "/tmp/escaped.lua").c_str(), &st), 0);
}

TEST_F(client_packets_test, closing_the_information_file_removes_only_the_servers_own_file)
{
    add_player(0, "Hero", 100);
    player_type *p = Players_real[1];
    temp_dir dir;
    ASSERT_TRUE(set_temp_directory(dir.file("tmp").c_str()));
    write_file(dir.file("precious"), "keep me");

    // A name that is no temporary file of the server.
    std::snprintf(p->infofile, sizeof p->infofile, "%s", dir.file("precious").c_str());
    p->special_file_type = 1;
    EXPECT_EQ(feed(0, {64, 0, 0, 0}), 1);
    EXPECT_EQ(p->special_file_type, 0);
    EXPECT_EQ(read_file(dir.file("precious")), "keep me");

    // A link in the temporary file's place.
    char made[128];
    ASSERT_EQ(make_temp_filename(made, sizeof made), 0);
    unlink(made);
    ASSERT_EQ(symlink(dir.file("precious").c_str(), made), 0);
    std::snprintf(p->infofile, sizeof p->infofile, "%s", made);
    EXPECT_EQ(feed(0, {64, 0, 0, 0}), 1);
    EXPECT_EQ(read_file(dir.file("precious")), "keep me");
    struct stat st;
    EXPECT_EQ(lstat(made, &st), 0);
    unlink(made);

    // The file made at login goes.
    ASSERT_EQ(make_temp_filename(made, sizeof made), 0);
    std::snprintf(p->infofile, sizeof p->infofile, "%s", made);
    EXPECT_EQ(feed(0, {64, 0, 0, 0}), 1);
    EXPECT_NE(lstat(made, &st), 0);

    // And it goes when the character leaves, whether he closed it or not.
    ASSERT_EQ(make_temp_filename(made, sizeof made), 0);
    std::snprintf(p->infofile, sizeof p->infofile, "%s", made);
    destroy_connection(0, "test over");
    EXPECT_NE(lstat(made, &st), 0);
    set_temp_directory(nullptr);
}

}  // namespace
