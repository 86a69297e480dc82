// Any bytes from the world server, as one connection's stream: records before
// and after the challenge, cut anywhere, to a server with one character in
// play. Every record is handled or logged and dropped, the link never reads
// past its buffer, and the peer's going away resets it for the next input.
// A shutdown record (type 10) is turned into an unknown one: it would end the
// process.
#include "core/net_server.h"
#include "core/world_link.h"
#include "player/player.h"
#include "support/fuzz_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = false;
    if (!started) {
        fuzz_start_game();
        started = true;
    }
    // One input fits the socket pair's buffer, so the writes never block.
    if (size > 16384)
        return 0;
    std::string bytes((const char *)data, size);
    for (size_t at = 0; at + 2 <= bytes.size(); at += WORLD_RECORD_SIZE) {
        uint16_t type;
        std::memcpy(&type, &bytes[at], 2);
        if (type == WORLD_SHUTDOWN)
            bytes[at] = (char)0xfe;
    }

    int fds[2];
    fuzz_check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
    world_socket = fds[0];
    // Arriving in pieces of up to 500 bytes, as a network delivers them.
    size_t sent = 0;
    while (sent < bytes.size()) {
        size_t piece = std::min<size_t>(bytes.size() - sent, 1 + (sent * 7 + 13) % 500);
        fuzz_check(write(fds[1], bytes.data() + sent, piece) == (ssize_t)piece);
        sent += piece;
        world_input(fds[0], 0);
    }
    close(fds[1]);
    // Whatever stayed in the buffer, then the end of the link.
    for (int i = 0; world_socket != -1 && i < 64; i++)
        world_input(fds[0], 0);
    fuzz_check(world_socket == -1);
    return 0;
}
