// The output path of a busy server: 100 playing clients each receive a full
// map (every row of the screen cache) and the end of frame, and flush_reliable
// moves it all to their sockets. Bytes and packets per second through the
// flush.
#include "core/connection.h"
#include "core/dispatch.h"
#include "core/packets_out.h"
#include "core/sockbuf.h"
#include "player/player.h"
#include "support/playing_connection.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr int CLIENTS = 100;
constexpr int MAP_ROWS = SCREEN_CACHE_HGT;   // every row of the screen cache

void BM_FlushFullMaps(benchmark::State &state)
{
    std::vector<connection_type> conns(CLIENTS);
    std::vector<memory_stream_type> streams(CLIENTS);
    connection_type *saved = connections;
    int32_t saved_max = max_connections;
    connections = conns.data();
    max_connections = CLIENTS;
    for (int i = 0; i < CLIENTS; i++) {
        // A descriptor number that is never open: the flush goes to the stream.
        connection_type *c = open_playing_connection(
            i, {.char_name = "Flusher", .real_name = "flush", .conn_id = i, .write_sock = 100 + i});
        sockbuf_attach_memory(&c->write_buf, &streams[i]);
        player_type *p = alloc_player_record();
        p->conn = i;
        // A varied map, so the rows are not one long run each.
        for (int y = 0; y < SCREEN_CACHE_HGT; y++)
            for (int x = 0; x < SCREEN_CACHE_WID; x++)
                p->screen_cache[y * SCREEN_CACHE_WID + x] = {(uint8_t)((x / 3 + y) % 16),
                                                              (char)('#' + (x / 2) % 4)};
        set_player_slot(i + 1, p);
        player_of_conn_id[i] = i + 1;
    }
    NumPlayers = CLIENTS;

    int64_t bytes = 0, packets = 0;
    for (auto _ : state) {
        for (int i = 1; i <= CLIENTS; i++)
            for (int y = 0; y < MAP_ROWS; y++)
                send_line_info(i, y);
        for (int i = 0; i < CLIENTS; i++) {
            packet_encode(&conns[i].reliable_queue, "%c", PKT_END);
            bytes += flush_reliable(i);
            streams[i].output.clear();
        }
        packets += (int64_t)CLIENTS * (MAP_ROWS + 1);
    }
    state.counters["bytes_per_second"] = benchmark::Counter((double)bytes, benchmark::Counter::kIsRate);
    state.counters["packets_per_second"] =
        benchmark::Counter((double)packets, benchmark::Counter::kIsRate);

    for (int i = 0; i < CLIENTS; i++) {
        free_player_record(Players_real[i + 1]);
        set_player_slot(i + 1, nullptr);
        close_playing_connection(i);
    }
    NumPlayers = 0;
    connections = saved;
    max_connections = saved_max;
}
BENCHMARK(BM_FlushFullMaps);

}  // namespace
