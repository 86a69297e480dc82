// A player's side of the end-to-end road: log in, enter the game and read
// what the server shows, by looking for the packets a client draws from.
#pragma once

#include "core/console_client.h"
#include "core/protocol.h"
#include "player/account.h"
#include "support/packet_capture.h"
#include "support/game_server_process.h"
#include "support/proto_client.h"

#include <chrono>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

// The play reply that opens the game.
inline const std::string PLAY_REPLY("\x02\x03\x7a", 3);

// Account, character choice and play packet, up to the play reply. choice
// is 3 for a new character and 0 for a known one; a new character is of
// the class pclass and the race race, with the six stats of the point buy
// when they are given.
inline bool enter_game_as(proto_client &c, int port, const std::string &user,
                          const std::string &nick, const std::string &name, uint8_t *choice,
                          int pclass = 0, int race = 0, const int *stats = nullptr)
{
    std::string reply;
    return c.connect_to(port) && c.open_account(user, nick, "road-pw") &&
           c.send(login_packet(name)) && c.read_choice(choice) &&
           c.send(play_packet(0, race, pclass, stats)) && c.take(3, &reply) && reply == PLAY_REPLY;
}

// An account with the password "road-pw" and exactly these flags in the
// run directory's accounts file (0: a validated player, ACC_ADMIN an
// administrator). Made before the server starts, or while it runs.
inline bool prepare_account(const std::string &run_dir, const char *name, uint16_t flags)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd) || chdir(run_dir.c_str()) != 0)
        return false;
    bool ok = false;
    // Made with the password, then read again with its hash to be written
    // back with the flags.
    if (account_record_type *made = account_open(name, "road-pw", false)) {
        account_release(made);
        if (account_record_type *acc = account_open(name, nullptr, true)) {
            acc->flags = flags;
            ok = account_store_record(acc, false);
            account_release(acc);
        }
    }
    return chdir(cwd) == 0 && ok;
}

// Reads until seen() holds for all that has come, or the time is up.
inline bool read_until(proto_client &c, std::string *all,
                       const std::function<bool(const std::string &)> &seen, int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int saved = c.timeout_ms;
    c.timeout_ms = 50;
    bool ok = seen(*all);
    while (!ok && std::chrono::steady_clock::now() < end) {
        std::string more;
        if (c.take(1, &more))
            *all += more + c.pending;
        c.pending.clear();
        ok = seen(*all);
    }
    c.timeout_ms = saved;
    return ok;
}

// The party packet: 63, the command (16 bits: 1 found, 2 add, ...), a name.
inline std::string party_command(int op, const std::string &name)
{
    packet_builder b;
    b.u8(PKT_PARTY).u16(op).text(name);
    return b.bytes;
}

// A chat line as the client sends it.
inline std::string chat_packet(const std::string &line)
{
    packet_builder b;
    b.u8(PKT_CHAT).text(line);
    return b.bytes;
}

// A player typing chat lines and reading what comes back; what was found is
// taken off the front, so that the next answer is looked for after it.
struct typist {
    proto_client c;
    std::string seen;
    // Everything that has come, never cut (its packets for the status).
    std::string all;

    // Reads until done() holds or the time is up.
    bool read(const std::function<bool()> &done, int timeout_ms = 15000)
    {
        size_t old = seen.size();
        return read_until(
            c, &seen,
            [&](const std::string &s) {
                all.append(s, old, std::string::npos);
                old = s.size();
                return done();
            },
            timeout_ms);
    }
    bool shows(const std::string &text, int timeout_ms = 15000)
    {
        bool ok = read([&] { return seen.find(text) != std::string::npos; }, timeout_ms);
        if (ok)
            seen.erase(0, seen.find(text) + text.size());
        return ok;
    }
    bool says(const std::string &line, const std::string &answer)
    {
        return c.send(chat_packet(line)) && shows(answer);
    }
    // Whether text came before the marker, which must come; both are then
    // taken off the front.
    bool had_before(const std::string &text, const std::string &marker)
    {
        if (!read([&] { return seen.find(marker) != std::string::npos; }))
            return true;
        size_t at = seen.find(marker);
        bool had = seen.substr(0, at).find(text) != std::string::npos;
        seen.erase(0, at + marker.size());
        return had;
    }
};

inline int be16(const std::string &s, size_t at)
{
    return ((uint8_t)s[at] << 8) | (uint8_t)s[at + 1];
}

// A NUL-terminated printable text of at least min bytes starting at at.
inline bool text_at(const std::string &s, size_t at, size_t min, std::string *out)
{
    size_t z = s.find('\0', at);
    if (z == std::string::npos || z - at < min || z - at > 79)
        return false;
    for (size_t i = at; i < z; i++)
        if ((uint8_t)s[i] < 32 || (uint8_t)s[i] > 126)
            return false;
    *out = s.substr(at, z - at);
    return true;
}

struct pack_entry {
    char label;
    std::string name;
    bool operator==(const pack_entry &) const = default;
};

// The pack packets (30: label, colour, weight, number, tval, sval, pval,
// name), in the order they came; a later packet for a label replaces it.
inline std::vector<pack_entry> pack_of(const std::string &s)
{
    std::vector<pack_entry> pack;
    for (size_t i = 0; i + 11 < s.size(); i++) {
        std::string name;
        if ((uint8_t)s[i] != 30 || s[i + 1] < 'a' || s[i + 1] > 'w' ||
            !text_at(s, i + 11, 3, &name))
            continue;
        bool replaced = false;
        for (pack_entry &e : pack)
            if (e.label == s[i + 1]) {
                e.name = name;
                replaced = true;
            }
        if (!replaced)
            pack.push_back({s[i + 1], name});
    }
    // An empty slot is shown as "(nothing)".
    std::erase_if(pack, [](const pack_entry &e) { return e.name == "(nothing)"; });
    return pack;
}

// The pack as lines "a) name", for failure messages.
inline std::string pack_listing(const std::vector<pack_entry> &pack)
{
    std::string out;
    for (const pack_entry &e : pack)
        out += std::string(1, e.label) + ") " + e.name + "\n";
    return out;
}

struct depth_info {
    int wx = -1, wy = -1, wz = -99, town = -1;
    std::string name;
};

// The last depth packet (34: wx, wy, wz, town, recall, place name) that has
// a believable world position.
inline bool last_depth(const std::string &s, depth_info *d)
{
    bool found = false;
    for (size_t i = 0; i + 10 < s.size(); i++) {
        if ((uint8_t)s[i] != 34)
            continue;
        int wx = be16(s, i + 1), wy = be16(s, i + 3), wz = (int16_t)be16(s, i + 5);
        int town = (uint8_t)s[i + 7];
        std::string name;
        if (wx > 63 || wy > 63 || wz < -127 || wz > 127 || town > 1 ||
            !text_at(s, i + 10, 0, &name))
            continue;
        *d = {wx, wy, wz, town, name};
        found = true;
    }
    return found;
}

// The column of the player's symbol in a map row packet (41: row, then 80
// cells, a run coded as symbol, colour | 0x40, length); -1 when the bytes at
// at are no whole row or hold no '@'.
inline int at_sign_in_row(const std::string &s, size_t at, int *row)
{
    if (at + 3 > s.size() || (uint8_t)s[at] != 41)
        return -1;
    *row = be16(s, at + 1);
    if (*row > 66)
        return -1;
    int col = 0, found = -1;
    size_t i = at + 3;
    while (col < 80) {
        if (i + 2 > s.size())
            return -1;
        char c = s[i];
        uint8_t a = (uint8_t)s[i + 1];
        int run = 1;
        if (a & 0x40) {
            if (i + 3 > s.size())
                return -1;
            run = (uint8_t)s[i + 2];
            if (run < 2)
                return -1;
            i += 3;
        } else {
            i += 2;
        }
        if (c == '@')
            found = col;
        col += run;
    }
    return col == 80 ? found : -1;
}

// True when some map row packet shows the player.
inline bool grid_update_shows_player(const std::string &s);

// The panel drawn: map rows (41), then the player's own grid, which the full
// redraw always sends last as a single-grid update.
inline bool map_shows_player(const std::string &s)
{
    bool rows = false;
    for (size_t i = 0; i < s.size() && !rows; i++) {
        int row;
        if ((uint8_t)s[i] == 41 && at_sign_in_row(s, i, &row) >= 0)
            return true;
        rows = (uint8_t)s[i] == 41;
    }
    return rows && grid_update_shows_player(s);
}

// A single-grid update (47: x, y, colour, symbol) that draws the player.
inline bool grid_update_shows_player(const std::string &s)
{
    for (size_t i = 0; i + 4 < s.size(); i++)
        if ((uint8_t)s[i] == 47 && s[i + 4] == '@')
            return true;
    return false;
}

inline int32_t be32_at(const std::string &s, size_t at)
{
    return (int32_t)(((uint32_t)(uint8_t)s[at] << 24) | ((uint32_t)(uint8_t)s[at + 1] << 16) |
                     ((uint32_t)(uint8_t)s[at + 2] << 8) | (uint32_t)(uint8_t)s[at + 3]);
}

// The experience of the last experience packet (22: level, maximum,
// experience, next level); -1 when none has come.
inline int32_t last_experience(const std::string &s)
{
    int32_t exp = -1;
    for (const std::string &p : packets_of(s))
        if ((uint8_t)p[0] == PKT_EXPERIENCE && p.size() >= 15)
            exp = be32_at(p, 7);
    return exp;
}

// The last hit point packet (24: maximum, current); false when none came.
inline bool last_hit_points(const std::string &s, int *mhp, int *chp)
{
    bool found = false;
    for (const std::string &p : packets_of(s))
        if ((uint8_t)p[0] == PKT_HP && p.size() >= 5) {
            *mhp = (int16_t)be16(p, 1);
            *chp = (int16_t)be16(p, 3);
            found = true;
        }
    return found;
}

// The gold of the last gold packet (23: gold, balance); -1 when none came.
inline int32_t last_gold(const std::string &s)
{
    int32_t au = -1;
    for (const std::string &p : packets_of(s))
        if ((uint8_t)p[0] == PKT_GOLD && p.size() >= 9)
            au = be32_at(p, 1);
    return au;
}

// Whether a message packet of s says exactly text.
inline bool was_told(const std::string &s, const std::string &text)
{
    for (const std::string &m : messages_of(s))
        if (m == text)
            return true;
    return false;
}

// The messages of s, one a line, for a failure's report.
inline std::string message_listing(const std::string &s)
{
    std::string out;
    for (const std::string &m : messages_of(s))
        out += m + "\n";
    return out;
}

// An item command (quaff, read, wield ...): type, then the item (16 bits).
inline std::string item_command(uint8_t type, int item)
{
    packet_builder b;
    b.u8(type).u16(item);
    return b.bytes;
}

// What the status port reports (the players in the game, the score list);
// empty when it does not answer.
inline std::string status_report(const game_server_process &s)
{
    int fd = console_test_connect(s.gw_port);
    if (fd < 0)
        return "";
    std::string reply = console_test_read_all(fd);
    close(fd);
    return reply;
}

// Reads until the server closes the connection, with a keep-alive every
// second as a waiting client sends (a silent client is dropped); false when
// it is still open after timeout_ms.
inline bool take_until_closed_waiting(proto_client &c, std::string *all, int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int saved = c.timeout_ms;
    c.timeout_ms = 1000;
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() < end) {
        packet_builder k;
        k.u8(PKT_KEEPALIVE);
        c.send(k.bytes);   // fails once the server has closed: the read tells
        std::string more;
        closed = c.take_until_closed(&more);
        *all += more;
    }
    c.timeout_ms = saved;
    return closed;
}

// Wields (or lights) the first pack entry whose name holds part: true once
// the server tells what is now worn (told, as "You are wielding").
inline bool wield_from_pack(proto_client &c, std::string *seen, const std::string &part,
                            const std::string &told)
{
    for (const pack_entry &e : pack_of(*seen)) {
        if (e.name.find(part) == std::string::npos)
            continue;
        size_t mark = seen->size();
        return c.send(item_command(PKT_WIELD, e.label - 'a')) &&
               read_until(c, seen, [&](const std::string &t) { return t.find(told, mark) != std::string::npos; },
                          REPLY_WAIT_MS);
    }
    return false;
}
