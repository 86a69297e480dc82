// Everything the server sends to the players while one of these lives, so a
// test can look at what a character was told without a network.
#pragma once

#include "core/server_packets.h"
#include "core/sockbuf.h"

#include <string>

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
