// Feeds arbitrary bytes to a playing connection through a socket buffer that
// reads from memory, its character in play on the town level: the first byte
// chooses how many bytes each read takes (its low five bits) and whether the
// character is a dungeon master (its top bit: administrators' packets such as
// file uploads and script lines are carried out, the files into the scratch
// library directory, the script lines in the fixture's guarded interpreter),
// the second the character's energy, the rest is what the client sends.
// Every receiver must wait, refuse or carry out, never crash, and the
// connection table must stay consistent. After every input the character
// and the town level are put back as they came into play; only an input that
// ends the connection or takes the character off the level costs a new login.
#include "core/client_packets.h"
#include "core/connection.h"
#include "core/coverage.h"
#include "core/dispatch.h"
#include "core/file_transfer.h"
#include "core/net_server.h"
#include "core/protocol.h"
#include "core/tick.h"
#include "player/player.h"
#include "support/fuzz_fixture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

memory_stream_type stream;

// Whether word (n bytes) stands anywhere in data. A plain loop without
// coverage: a memcmp at every position was a call into the sanitizer and the
// fuzzer's comparison hook, some 400 an input, and taught the fuzzer to
// write these words, which only take an input's administrator away.
NO_COVERAGE bool holds_word(const uint8_t *data, size_t size, const char *word, size_t n)
{
    for (size_t i = 0; i + n <= size; i++) {
        size_t k = 0;
        while (k < n && data[i + k] == (uint8_t)word[k])
            k++;
        if (k == n)
            return true;
    }
    return false;
}

// An administrator's words that end the server (a shutdown, at once or at
// runlevel 0) or raise the fatal signal whose handler saves everything, as
// they should: an input that holds one runs as a player's.
bool ends_the_server(const uint8_t *data, size_t size)
{
    for (const char *word : {"/shutdown", "/quit", "/crash", "@!shutdown"})
        if (holds_word(data, size, word, std::strlen(word)))
            return true;
    return false;
}

// The store command restocks every store of every town whatever its words
// (some 50 ms an input, where the rest takes one or two). It runs only in an
// administrator's input whose first byte has its five low bits set (one in
// 32), so the restock stays within reach at a small share of the time; in
// the others it becomes "/stor_", a word no command has, and the rest of the
// input runs as it stands.
bool restocks_allowed(const uint8_t *data) { return (data[0] & 31) == 31; }

void disarm_store_command(std::string &bytes)
{
    static const char word[] = "/store";
    for (size_t at = bytes.find(word); at != std::string::npos; at = bytes.find(word, at + 1))
        bytes[at + sizeof word - 2] = '_';
}

// A summon of a crowd (the summoning operation of an administrator's build
// packet, its words starting with 'x' or 'X' and a count) places up to 255
// monsters one at a time, each trying up to 200 grids near the character:
// three loop inputs in a hundred took an eighth of the loop's time. Where a
// restock is not allowed, a count over eight becomes one of 1 to 8 (never 0,
// which would end the words), so crowds stay within reach at a small share
// of the time and the rest of the input runs as it stands.
void limit_summoned_crowds(std::string &bytes)
{
    const char head[] = {(char)PKT_ADMIN_BUILD, (char)(OP_SUMMON >> 8), (char)(OP_SUMMON & 0xff)};
    for (size_t at = bytes.find(head, 0, sizeof head); at != std::string::npos;
         at = bytes.find(head, at + 1, sizeof head)) {
        size_t word = at + sizeof head, count = word + 1;
        if (count < bytes.size() && (bytes[word] == 'x' || bytes[word] == 'X')) {
            unsigned n = (unsigned char)bytes[count];
            if (n > 8)
                bytes[count] = (char)(1 + n % 8);
        }
    }
}

void init_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzz_start_game();
    install_client_packet_handlers(playing_handlers);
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
    fuzz_enter_play(&stream, (int16_t)(data[1] * 4));
    bool admin = (data[0] & 0x80) != 0 && !ends_the_server(data, size);
    Players_real[1]->admin_dm = admin ? 1 : 0;
    if (admin)
        for (const char *sub : {"lib/scpt", "lib/text", "lib/game"})
            fuzz_clear_scratch(sub);
    memory_stream_feed(&stream, data + 2, size - 2);
    if (admin && !restocks_allowed(data)) {
        disarm_store_command(stream.input);
        limit_summoned_crowds(stream.input);
    }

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
    fuzz_leave_play();
    return 0;
}
