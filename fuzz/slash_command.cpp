// Any bytes as slash commands typed by a character in play on the town
// level: the input's lines, each given its leading '/' when it lacks one, go
// through the command parser one after another. The first byte's top bit
// makes the character an administrator, so that the words past the gate are
// reached too, except four: the script words run an administrator's code by
// design, and an endless loop there is no finding; "/shutdown" and "/quit"
// with a runlevel of 0 end the server, and "/crash" raises the fatal signal
// whose handler saves everything, as they should; the store command
// restocks every store of every town whatever its words (five towns of 66
// stores here, some 40 ms an input in this build, where the rest of an input
// takes well under one), and the store tests cover its turnover. Every
// command must answer, refuse or carry out, never crash, and leave the
// character and the connection table consistent.
#include "cmd/slash.h"
#include "core/connection.h"
#include "core/net_server.h"
#include "core/sockbuf.h"
#include "core/tick.h"
#include "player/player.h"
#include "support/fuzz_fixture.h"

#include <cstdint>
#include <string>

namespace {

memory_stream_type stream;

bool is_left_out(const std::string &line)
{
    for (const char *word : {"/scr", "/ ", "//", "/lua", "/shutdown", "/quit", "/crash", "/store"})
        if (line.rfind(word, 0) == 0)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_game();
    if (size < 1)
        return 0;
    turn = 1000;
    stream = memory_stream_type{};
    int Ind = fuzz_enter_play(&stream, 1000);
    bool admin = (data[0] & 0x80) != 0;
    Players_real[Ind]->admin_dm = admin ? 1 : 0;
    Players_real[Ind]->admin_wiz = admin ? 1 : 0;
    if (admin)
        for (const char *sub : {"lib/scpt", "lib/text", "lib/game"})
            fuzz_clear_scratch(sub);

    // At most sixteen lines of at most 160 bytes, as a chat packet carries.
    std::string line;
    int lines = 0;
    for (size_t i = 1; i <= size && lines < 16; i++) {
        if (i < size && data[i] != '\n' && data[i] != '\0') {
            if (line.size() < 160)
                line += (char)data[i];
            continue;
        }
        if (line.empty() || line[0] != '/')
            line.insert(line.begin(), '/');
        if (!admin || !is_left_out(line))
            run_slash_command(Ind, line.c_str());
        lines++;
        line.clear();
        if (connections[0].state != CS_PLAY || NumPlayers != 1)
            break;
    }

    fuzz_check(connections_in_use >= 0 && connections_in_use <= max_connections);
    fuzz_check(NumPlayers >= 0 && NumPlayers <= 1);
    fuzz_leave_play();
    return 0;
}
