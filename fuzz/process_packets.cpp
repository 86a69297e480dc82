// Feeds arbitrary bytes to a playing connection through a socket buffer that
// reads from memory: the first byte chooses how many bytes each read takes,
// the second the character's energy, the rest is what the client sends. Every
// receiver must wait, refuse or carry out, never crash, and the connection
// table must stay consistent.
#include "core/client_packets.h"
#include "core/connection.h"
#include "core/dispatch.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/net_server.h"
#include "core/tick.h"
#include "player/player.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

memory_stream_type stream;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void init_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    char dir[] = "/tmp/quorvex-fuzz-packets-XXXXXX";
    check(mkdtemp(dir) != nullptr);
    check(chdir(dir) == 0);
    log_open_at("/dev/null");
    alloc_player_table();
    check(alloc_connections());
    setup_playing_handlers();
    install_client_packet_handlers(playing_handlers);
}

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

    player_type *p = (player_type *)mem_allocate((int32_t)sizeof(player_type));
    std::memset(p, 0, sizeof *p);
    p->conn = 0;
    p->id = 100;
    std::strcpy(p->name, "Fuzz");
    p->store_num = -1;
    p->current_spell = -1;
    p->energy = energy;
    p->py = p->px = 5;
    Players_real[++NumPlayers] = p;
    player_of_conn_id[1] = NumPlayers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    init_once();
    if (size < 2)
        return 0;
    stream = memory_stream_type{};
    stream.read_chunk = data[0] % 32 == 0 ? 0 : data[0] % 32;
    add_playing_connection((int16_t)(data[1] * 4));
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

    check(connections_in_use >= 0 && connections_in_use <= max_connections);
    if (connections[0].state != CS_FREE)
        destroy_connection(0, "fuzz over");
    check(connections_in_use == 0);
    check(NumPlayers == 0);
    return 0;
}
