// A metaserver stand-in on a loopback address and port 8800: it accepts
// connections, reads each until the peer closes it and keeps what arrived,
// one entry per connection.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct fake_metaserver {
    explicit fake_metaserver(const std::string &address, int port = 8800);
    ~fake_metaserver();
    bool listening() const { return fd >= 0; }
    // Waits until at least n reports have arrived (or the time-out passed).
    bool wait_for_reports(size_t n, int timeout_ms = 10000);
    std::vector<std::string> reports();

    std::string address;
    int fd = -1;

  private:
    void serve();
    std::thread worker;
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> received;
    bool stopping = false;
};
