// Feeds requests to the administrator's console over loopback TCP, as its
// clients send them: the password ("pw" here), a command byte and its
// arguments. The input is a series of requests, each a length byte (0 means
// 256) and that many bytes. Every request must be answered or refused, the
// console never crash, and the connection end when the client goes. Each input
// comes from its own loopback address, so one input's wrong passwords never
// hold off the next. The shutdown command is left out: it ends the process.
#include "core/console.h"
#include "core/sched.h"
#include "core/sock.h"
#include "data/config.h"
#include "support/fuzz_fixture.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

int listener = -1;
int listen_port = 0;
uint32_t next_peer = 0;

const char PASSWORD[] = "pw";

void drain(int fd)
{
    char buf[65536];
    while (recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

// Runs the console's handler on fd when the main loop would: something to
// read, or the end. False when the server has closed the socket.
bool serve(int fd)
{
    struct pollfd pf = {fd, POLLIN, 0};
    if (poll(&pf, 1, 0) < 0 || (pf.revents & POLLNVAL) || !input_handler_installed(fd))
        return false;
    if (pf.revents)
        console_request(fd, 0);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (listener < 0) {
        fuzz_start_game();
        cfg.console_password = PASSWORD;
        listener = open_listen_socket(0);
        fuzz_check(listener >= 0);
        listen_port = socket_port(listener);
        fuzz_check(console_buffer_init(listener));
    }

    int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    fuzz_check(client >= 0);
    struct sockaddr_in own = {};
    own.sin_family = AF_INET;
    next_peer = next_peer % 0xFFFFFF + 1;
    own.sin_addr.s_addr = htonl(0x7F000000u | next_peer);
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons((uint16_t)listen_port);
    // A machine short of loopback ports refuses now and then: that input is
    // skipped, it says nothing about the console.
    if (bind(client, (struct sockaddr *)&own, sizeof own) != 0 ||
        connect(client, (struct sockaddr *)&sa, sizeof sa) != 0) {
        std::perror("console_input: no loopback connection");
        close(client);
        return 0;
    }
    // The console takes the lowest free descriptor, as accept does.
    int server = dup(0);
    close(server);
    console_request(listener, 0);
    fuzz_check(input_handler_installed(server));

    for (size_t at = 0; at < size;) {
        size_t n = data[at] ? data[at] : 256;
        at++;
        if (n > size - at)
            n = size - at;
        std::vector<uint8_t> request(data + at, data + at + n);
        at += n;
        size_t pw = sizeof PASSWORD;
        if (request.size() > pw && std::memcmp(request.data(), PASSWORD, pw) == 0 &&
            request[pw] == 16)
            request[pw] = 10;
        if (!request.empty() &&
            send(client, request.data(), request.size(), MSG_NOSIGNAL) != (ssize_t)request.size())
            break;
        if (!serve(server))
            break;
        drain(client);
    }

    // The client goes: the console notices the end and lets the socket go.
    fuzz_close_client(client);
    for (int i = 0; i < 4 && serve(server); i++) {
    }
    fuzz_check(!input_handler_installed(server));
    return 0;
}
