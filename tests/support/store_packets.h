// What a client reads of a store visit: the stock entries (51), the header
// (52), the gold (23), the sale quote (62) and the messages (46), walked
// packet by packet with the client-side length table.
#pragma once

#include "support/proto_client.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct store_entry {
    int pos = -1, number = 0, attr = 0;
    int32_t price = 0;
    std::string name;
    int tval = 0;
    bool operator==(const store_entry &) const = default;
};

struct store_screen {
    bool header = false;
    std::string store_name, owner_name;
    int count = -1;
    int32_t max_price = 0;
    std::map<int, store_entry> items;
    int32_t gold = -1;
    int32_t sell_price = -1;
    bool kicked = false;
    std::vector<std::string> messages;
    // Store actions (158) by position: their text.
    std::map<int, std::string> actions;
};

inline uint32_t store_be32(const std::string &s, size_t at)
{
    return ((uint32_t)(uint8_t)s[at] << 24) | ((uint32_t)(uint8_t)s[at + 1] << 16) |
           ((uint32_t)(uint8_t)s[at + 2] << 8) | (uint8_t)s[at + 3];
}

inline int store_be16(const std::string &s, size_t at)
{
    return ((uint8_t)s[at] << 8) | (uint8_t)s[at + 1];
}

// The packets from byte `from` on, which must be a packet boundary; reading
// stops at the first packet whose bytes have not all come.
inline store_screen read_store(const std::string &s, size_t from = 0)
{
    store_screen out;
    for (size_t at = from; at < s.size();) {
        long n = server_packet_length(s, at);
        if (n <= 0)
            break;
        uint8_t type = (uint8_t)s[at];
        if (type == 51) {
            store_entry e;
            e.pos = (uint8_t)s[at + 1];
            e.attr = (uint8_t)s[at + 2];
            e.number = (int16_t)store_be16(s, at + 5);
            e.price = (int32_t)store_be32(s, at + 7);
            size_t z = s.find('\0', at + 11);
            e.name = s.substr(at + 11, z - (at + 11));
            e.tval = (uint8_t)s[z + 1];
            out.items[e.pos] = e;
        } else if (type == 52) {
            size_t z = s.find('\0', at + 3);
            out.store_name = s.substr(at + 3, z - (at + 3));
            size_t z2 = s.find('\0', z + 1);
            out.owner_name = s.substr(z + 1, z2 - (z + 1));
            out.count = store_be16(s, z2 + 1);
            out.max_price = (int32_t)store_be32(s, z2 + 3);
            out.header = true;
            // A header that follows a shorter list drops the entries beyond it.
            for (auto it = out.items.begin(); it != out.items.end();)
                it = it->first >= out.count ? out.items.erase(it) : std::next(it);
        } else if (type == 23) {
            out.gold = (int32_t)store_be32(s, at + 1);
        } else if (type == 62) {
            out.sell_price = (int32_t)store_be32(s, at + 1);
        } else if (type == 108) {
            out.kicked = true;
        } else if (type == 46) {
            out.messages.push_back(s.substr(at + 1, (size_t)n - 2));
        } else if (type == 158) {
            size_t z = s.find('\0', at + 6);
            out.actions[(uint8_t)s[at + 1]] = s.substr(at + 6, z - (at + 6));
        }
        at += (size_t)n;
    }
    return out;
}

// Where the next packet can begin: the end of the last whole packet.
inline size_t packet_end(const std::string &s)
{
    size_t at = 0;
    while (at < s.size()) {
        long n = server_packet_length(s, at);
        if (n <= 0)
            break;
        at += (size_t)n;
    }
    return at;
}
