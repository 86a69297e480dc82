// Feeds arbitrary bytes to the contact and login input of one connection
// over a loopback TCP socket: the first byte chooses how many bytes arrive
// per read (at least a 128th of the input), the rest is what the client
// sends. The server must answer or
// close, never crash, and the connection table must stay consistent.
#include "core/connection.h"
#include "core/log.h"
#include "core/login.h"
#include "core/net_server.h"
#include "core/sock.h"
#include "core/tick.h"
#include "data/config.h"
#include "player/account.h"
#include "player/player.h"
#include "support/fuzz_fixture.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t MAX_READS = 128;

int listener = -1;
int listen_port = 0;

void init_once()
{
    if (listener >= 0)
        return;
    fuzz_start_game();
    listener = open_listen_socket(0);
    fuzz_check(listener >= 0);
    listen_port = socket_port(listener);
    contact_socket = listener;
    fuzz_check(sockbuf_init(&contact_buffer, listener, CONTACT_BUFFER_SIZE,
                            SOCKBUF_READABLE | SOCKBUF_WRITABLE) == 0);
}

// A connect interrupted by a signal (libFuzzer's timer, under load) goes on
// in the kernel: it is waited for, at most ten seconds.
bool finish_interrupted_connect(int fd)
{
    for (int tries = 0; tries < 10; tries++) {
        struct pollfd pf = {fd, POLLOUT, 0};
        int ready = poll(&pf, 1, 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        int err = 0;
        socklen_t len = sizeof err;
        return getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
    return false;
}

uint16_t local_port(int fd)
{
    struct sockaddr_in sa = {};
    socklen_t len = sizeof sa;
    return getsockname(fd, (struct sockaddr *)&sa, &len) == 0 ? sa.sin_port : 0;
}

uint16_t peer_port(int fd)
{
    struct sockaddr_in sa = {};
    socklen_t len = sizeof sa;
    return getpeername(fd, (struct sockaddr *)&sa, &len) == 0 ? sa.sin_port : 0;
}

// A client connected to the listener and the server's end of that very
// connection. A connection of an earlier input left in the listener's queue
// (its connect given up) would otherwise be taken for this one's, and every
// later input would talk to the one before's closed socket. False (the input
// is skipped, with a line) when the machine has no loopback connection to
// give.
bool open_pair(int *client_out, int *server_out)
{
    int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    fuzz_check(client >= 0);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons((uint16_t)listen_port);
    int rc = connect(client, (struct sockaddr *)&sa, sizeof sa);
    if (rc != 0 && errno == EINTR)
        rc = finish_interrupted_connect(client) ? 0 : -1;
    if (rc != 0) {
        std::perror("login_input: no loopback connection");
        close(client);
        return false;
    }
    uint16_t mine = local_port(client);
    for (int stale = 0; stale < 16; stale++) {
        int server = accept_socket(listener);
        fuzz_check(server >= 0);
        if (peer_port(server) == mine) {
            *client_out = client;
            *server_out = server;
            return true;
        }
        std::fprintf(stderr, "login_input: closed a connection an earlier input left queued\n");
        close(server);
    }
    // The listener's queue holds at most a few: this one must have come.
    fuzz_check(false);
    return false;
}

void drain(int fd)
{
    char buf[65536];
    while (recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    init_once();
    if (size < 1)
        return 0;
    // Every input starts with no accounts and no characters, at the same turn.
    turn = 1000;
    unlink(ACCOUNT_FILE_NAME);
    fuzz_clear_scratch("save");
    size_t chunk = (size_t)data[0] % 64 == 0 ? 4096 : (size_t)data[0] % 64;
    data++;
    size--;
    // At most this many reads an input: each costs a round over loopback
    // (some 11 microseconds), and a long input in pieces of a byte or two
    // took 50 ms, so the rate fell as the corpus grew long inputs. Pieces of
    // a long input are still smaller than its packets.
    if (chunk < (size + MAX_READS - 1) / MAX_READS)
        chunk = (size + MAX_READS - 1) / MAX_READS;

    int client = -1, server = -1;
    if (!open_pair(&client, &server))
        return 0;

    // The handlers run as the main loop runs them: only on a socket with
    // something to read (or an end to see). A socket the server closed
    // polls as invalid.
    bool connected = false;
    for (size_t at = 0; at < size; at += chunk) {
        size_t n = size - at < chunk ? size - at : chunk;
        if (send(client, data + at, n, MSG_NOSIGNAL) != (ssize_t)n)
            break;
        struct pollfd pf = {server, POLLIN, 0};
        if (poll(&pf, 1, 0) < 0 || (pf.revents & POLLNVAL))
            break;
        if (pf.revents) {
            int32_t ind = find_connection_by_socket(server);
            if (ind >= 0) {
                connected = true;
                connection_input(server, ind);
            } else if (connected) {
                break;   // destroyed: its socket is closed
            } else {
                contact_request(server, 2);
            }
        }
        check_connections();
        drain(client);
        fuzz_check(connections_in_use >= 0 && connections_in_use <= max_connections);
        fuzz_check(login_connections == connections_in_use - playing_connections);
    }

    // Whatever is left times out.
    turn += 1000000;
    check_connections();
    fuzz_check(connections_in_use == 0);
    fuzz_check(NumPlayers == 0);
    if (!connected)
        close_pending_contacts();
    if (fcntl(server, F_GETFD) != -1)
        close_socket(server);
    fuzz_close_client(client);
    // The strings a login handed to the scripts (a name, a class) are the
    // collector's now: left for a later collection they would count as this
    // input's growth.
    fuzz_collect_script_garbage();
    return 0;
}
