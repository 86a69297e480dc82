// Everything the server sends to the players while one of these lives, so a
// test can look at what a character was told without a network.
#pragma once

#include "core/server_packets.h"
#include "core/sockbuf.h"
#include "support/proto_client.h"

#include <cstdint>
#include <string>
#include <vector>

struct packet_capture {
    sockbuf_type sb{};
    packet_capture()
    {
        sockbuf_init(&sb, -1, 65536, SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
        packet_capture_queue = &sb;
        packet_capture_player = 0;
    }
    ~packet_capture()
    {
        packet_capture_queue = nullptr;
        sockbuf_cleanup(&sb);
    }
    packet_capture(const packet_capture &) = delete;
    packet_capture &operator=(const packet_capture &) = delete;
    void clear() { sockbuf_clear(&sb); }
    std::string bytes() const { return std::string((const char *)sb.buf, (size_t)sb.len); }
};

// Every packet of a capture, whole, in the order sent; what cannot be read
// ends the list.
inline std::vector<std::string> packets_of(const std::string &q)
{
    std::vector<std::string> out;
    for (size_t at = 0; at < q.size();) {
        long n = server_packet_length(q, at);
        if (n <= 0)
            break;
        out.push_back(q.substr(at, (size_t)n));
        at += (size_t)n;
    }
    return out;
}

// The texts of the message packets among everything captured.
inline std::vector<std::string> messages_of(const std::string &q)
{
    std::vector<std::string> out;
    for (const std::string &p : packets_of(q))
        if ((uint8_t)p[0] == 46 && p.size() >= 2)
            out.push_back(p.substr(1, p.size() - 2));
    return out;
}
