// Feeds arbitrary bytes to a playing connection through a socket buffer that
// reads from memory, its character in play on the town level: the first byte
// chooses how many bytes each read takes (its low five bits) and whether the
// character is a dungeon master (its top bit: administrators' packets such as
// file uploads are carried out, into the scratch library directory), the
// second the character's energy, the rest is what the client sends. Every receiver must wait, refuse or carry
// out, never crash, and the connection table must stay consistent. Between
// inputs the character is put back as it came into play; only an input that
// ends the connection or takes the character off the level costs a new login.
#include "core/client_packets.h"
#include "core/connection.h"
#include "core/dispatch.h"
#include "core/file_transfer.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/net_server.h"
#include "core/tick.h"
#include "world/cave.h"
#include "player/birth.h"
#include "player/hostility.h"
#include "player/pending.h"
#include "player/player.h"
#include "support/fuzz_fixture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

memory_stream_type stream;

void init_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzz_start_game();
    install_client_packet_handlers(playing_handlers);
}

// A connection in play whose character was made and placed as a login does
// it: a new character on the town level.
void add_playing_connection(int16_t energy)
{
    connection_type *c = &connections[0];
    std::memset(c, 0, sizeof *c);
    sockbuf_init(&c->read_buf, -1, READ_BUF_SIZE, SOCKBUF_READABLE | SOCKBUF_WRITABLE);
    sockbuf_attach_memory(&c->read_buf, &stream);
    sockbuf_init(&c->write_buf, -1, WRITE_BUF_SIZE, SOCKBUF_WRITABLE);
    sockbuf_init(&c->reliable_queue, -1, QUEUE_BUF_SIZE,
                 SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
    sockbuf_init(&c->command_queue, -1, QUEUE_BUF_SIZE,
                 SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
    c->nick = string_duplicate("Acct");
    c->real_name = string_duplicate("fuzz");
    c->addr = string_duplicate("127.0.0.1");
    c->host = string_duplicate("localhost");
    c->char_name = string_duplicate("Fuzz");
    c->conn_id = 1;
    connections_in_use++;
    set_connection_state(0, CS_PLAY, TIMEOUT_PLAY);

    int32_t stats[6] = {10, 10, 10, 10, 10, 10};
    const char *why = nullptr;
    if (!login_character(1, "Acct", "Fuzz", 0, 0, 0, 1, stats, &why)) {
        std::fprintf(stderr, "login refused: %s\n", why ? why : "");
        std::abort();
    }
    player_type *p = Players_real[1];
    p->energy = energy;
    NumPlayers = 1;
    player_of_conn_id[1] = 1;
}

// The character as it came into play, and where it stood.
player_type snapshot;
bool in_play = false;

// Puts the connection and its character back as they were after the login:
// the buffers emptied, the character's record copied back and its grid taken
// again. False when the connection or the character is gone, or the character
// left the level (a fresh login is then needed).
bool restore_playing_connection(int16_t energy)
{
    connection_type *c = &connections[0];
    player_type *p = NumPlayers == 1 ? Players_real[1] : nullptr;
    if (!in_play || c->state != CS_PLAY || !p || p->conn != 0 ||
        std::memcmp(&p->wpos, &snapshot.wpos, sizeof p->wpos) != 0)
        return false;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return false;
    if (cave[p->py][p->px].occupant == -1)
        cave[p->py][p->px].occupant = 0;
    if (cave[snapshot.py][snapshot.px].occupant != 0)
        return false;
    free_hostile_list(&p->hostile);
    free_hostile_list(&p->ignore_list);
    if (p->remote_ignore_list)
        return false;
    *p = snapshot;
    p->energy = energy;
    cave[p->py][p->px].occupant = -1;
    drop_connection_transfers(0);
    for (sockbuf_type *sb : {&c->read_buf, &c->write_buf, &c->reliable_queue, &c->command_queue})
        sockbuf_clear(sb);
    sockbuf_attach_memory(&c->read_buf, &stream);
    set_connection_state(0, CS_PLAY, TIMEOUT_PLAY);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    init_once();
    if (size < 2)
        return 0;
    turn = 1000;
    stream = memory_stream_type{};
    stream.read_chunk = data[0] % 32 == 0 ? 0 : data[0] % 32;
    if (!restore_playing_connection((int16_t)(data[1] * 4))) {
        if (connections[0].state != CS_FREE)
            destroy_connection(0, "fuzz over");
        fuzz_check(connections_in_use == 0);
        fuzz_check(NumPlayers == 0);
        fuzz_clear_scratch("save");
        add_playing_connection((int16_t)(data[1] * 4));
        // What a new character has to be sent goes out once, before the
        // snapshot, so that not every input pays for the whole map.
        process_player_notices(1);
        process_player_updates(1);
        send_player_redraws(1);
        process_player_windows(1);
        fuzz_check(connections[0].state == CS_PLAY && NumPlayers == 1);
        snapshot = *Players_real[1];
        in_play = true;
    }
    bool admin = (data[0] & 0x80) != 0;
    Players_real[1]->admin_dm = admin ? 1 : 0;
    if (admin)
        for (const char *sub : {"lib/scpt", "lib/text", "lib/game"})
            fuzz_clear_scratch(sub);
    memory_stream_feed(&stream, data + 2, size - 2);

    // Every read of the socket, then a few turns of the queued commands.
    for (int round = 0; round < 4096 && connections[0].state == CS_PLAY &&
                        stream.input_pos < stream.input.size();
         round++)
        playing_input(0);
    for (int t = 0; t < 8 && connections[0].state == CS_PLAY; t++) {
        if (NumPlayers >= 1 && Players_real[1])
            Players_real[1]->energy = 1000;
        process_packets(0);
    }

    fuzz_check(connections_in_use >= 0 && connections_in_use <= max_connections);
    fuzz_check(NumPlayers >= 0 && NumPlayers <= 1);
    return 0;
}
