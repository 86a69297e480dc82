/*
 * Listens on a TCP socket and collects what each peer sends, for a test to inspect. The
 * constructor binds and starts a thread in serve(), which takes one connection at a time and adds
 * its bytes to received. The lock guards received and stopping; the condition variable wakes
 * wait_for_reports().
 */
#include "support/fake_metaserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

fake_metaserver::fake_metaserver(const std::string &addr, int port) : address(addr)
{
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons((uint16_t)port);
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    // The port is fixed, so another run of these tests on the machine may
    // hold it for a while: wait for it to come free before giving up.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd, (sockaddr *)&sa, sizeof sa) == 0 && listen(fd, 16) == 0)
            break;
        close(fd);
        fd = -1;
        if (errno != EADDRINUSE || std::chrono::steady_clock::now() >= end)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Started only once the socket listens: after a failed bind the worker is not joinable and fd
    // is -1, which the destructor checks for.
    worker = std::thread([this] { serve(); });
}

fake_metaserver::~fake_metaserver()
{
    {
        std::lock_guard<std::mutex> g(lock);
        stopping = true;
    }
    if (worker.joinable())
        worker.join();
    // Closed only after the join, since the thread polls and accepts on fd until it returns.
    if (fd >= 0)
        close(fd);
}

void fake_metaserver::serve()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> g(lock);
            if (stopping)
                return;
        }
        pollfd p = {fd, POLLIN, 0};
        // The 50 ms limit brings the loop back to stopping even when nobody connects.
        if (poll(&p, 1, 50) <= 0)
            continue;
        int c = accept(fd, nullptr, nullptr);
        if (c < 0)
            continue;
        std::string data;
        char buf[4096];
        for (;;) {
            pollfd q = {c, POLLIN, 0};
            // Five seconds of silence end the read as a close does; the bytes so far, even none,
            // still count as one report.
            if (poll(&q, 1, 5000) <= 0)
                break;
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0)
                break;
            data.append(buf, (size_t)n);
        }
        close(c);
        std::lock_guard<std::mutex> g(lock);
        received.push_back(data);
        arrived.notify_all();
    }
}

bool fake_metaserver::wait_for_reports(size_t n, int timeout_ms)
{
    std::unique_lock<std::mutex> g(lock);
    return arrived.wait_for(g, std::chrono::milliseconds(timeout_ms), [&] { return received.size() >= n; });
}

std::vector<std::string> fake_metaserver::reports()
{
    std::lock_guard<std::mutex> g(lock);
    return received;
}
