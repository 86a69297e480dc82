/*
 * Answers remote administration requests over TCP, one at a time. console_request separates the
 * listener from accepted sockets: the first leads to accept_console, the others to serve_request,
 * which reads a request, checks its password, runs one command and sends the reply. Request and
 * reply share console_buffer, so the request is copied out before put builds the answer.
 * console_buffer_init has to run first, because it records the listener and sets up that buffer.
 * At most two console connections are kept: the one in use and a newcomer waiting to prove itself.
 */
#include "core/console.h"

#include "core/chat.h"
#include "core/connection.h"
#include "core/log.h"
#include "core/message.h"
#include "core/runlevel.h"
#include "core/sched.h"
#include "core/sock.h"
#include "core/sockbuf.h"
#include "data/config.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/object_name.h"
#include "player/id_table.h"
#include "player/player.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>

// Its sock is pointed at the requesting connection at the start of each request; the listener
// given at init is only a placeholder.
static sockbuf_type console_buffer;
static int console_listener = -1;
// The console connection in use; `console_trusted` once it has given the
// right password.
static int console_fd = -1;
// Decides only whether a newcomer replaces this connection at once or has to wait. It lets no
// command through: the password is checked again with every request.
static bool console_trusted = false;
// A newer connection that has not yet given the right password while a
// trusted session runs: it takes the session over only once it proves
// itself, so a stranger connecting cannot throw the administrator out.
static int console_pending_fd = -1;

// A reply to a console that stops reading may hold the game this long.
static const int CONSOLE_SEND_TIMEOUT_SECONDS = 2;
// A failing accept (descriptors used up) is logged at most this often.
static const time_t ACCEPT_LOG_INTERVAL = 60;
// Starting at 0 lets the first failing accept be logged at once.
static time_t last_accept_log = 0;

// ---------------------------------------------------------------------------
// Wrong passwords: each peer address gets a few free tries, then its requests
// are refused unread for a hold-off that doubles with every further wrong
// password. The server never sleeps for it, so the game goes on meanwhile.

struct console_peer_type {
    // IPv4 address in network byte order, as getpeername gives it.
    uint32_t address;
    // Wrong passwords since the last right one; 0 marks the record as free.
    int failures;
    // Time of the last counted wrong password, on the clock of now_ms.
    int64_t last_ms;
};

static const int CONSOLE_PEERS = 16;
static console_peer_type console_peers[CONSOLE_PEERS];

// Uses the monotonic clock, so setting the system time neither shortens nor stretches a hold-off.
// For example, 5 s and 250,000,000 ns give 5250.
static int64_t now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Gives 0 when the peer cannot be read, so all such connections share one record of failures.
static uint32_t peer_address(int fd)
{
    struct sockaddr_in sa = {};
    socklen_t len = sizeof sa;
    if (getpeername(fd, (struct sockaddr *)&sa, &len) != 0)
        return 0;
    return sa.sin_addr.s_addr;
}

// Finds the record of an address that has failures. Without one, make decides: false gives null
// and changes nothing, true claims a record. The new record still has failures 0 and so counts as
// free until the caller raises it.
static console_peer_type *find_peer(uint32_t address, bool make)
{
    console_peer_type *oldest = &console_peers[0];
    for (auto &p : console_peers) {
        if (p.failures > 0 && p.address == address)
            return &p;
        // A free record wins over any used one, and once one is found only another free one can
        // replace it. With all 16 in use, the record with the oldest wrong password is
        // overwritten.
        if (p.failures == 0 || (oldest->failures > 0 && p.last_ms < oldest->last_ms))
            oldest = &p;
    }
    if (!make)
        return nullptr;
    *oldest = console_peer_type{address, 0, 0};
    return oldest;
}

// Hold-off after the given number of wrong passwords. The one that reaches CONSOLE_FREE_TRIES
// starts with 1000 ms, the next gives 2000 and the one after 4000. The shift stops at 6, which is
// 64,000 ms and keeps the value from overflowing, and CONSOLE_MAX_HOLD_MS caps the result.
static int64_t hold_ms(int failures)
{
    if (failures < CONSOLE_FREE_TRIES)
        return 0;
    int shift = failures - CONSOLE_FREE_TRIES;
    if (shift > 6)
        shift = 6;
    int64_t ms = (int64_t)1000 << shift;
    return ms < CONSOLE_MAX_HOLD_MS ? ms : CONSOLE_MAX_HOLD_MS;
}

// ---------------------------------------------------------------------------
// The request: fields in the packet coding. Fields missing from the request
// read as empty texts and zeros.

struct request_reader {
    const uint8_t *p;
    const uint8_t *end;

    // Reads up to a NUL, the end of the request or PACKET_TEXT_SHORT bytes. If the limit is
    // reached without a NUL, the last byte read gives way to the terminator, so out is a valid C
    // string in every case.
    void text(char out[PACKET_TEXT_SHORT])
    {
        int n = 0;
        while (p < end && n < PACKET_TEXT_SHORT) {
            uint8_t c = *p++;
            if (c == 0)
                break;
            out[n++] = (char)c;
        }
        if (n >= PACKET_TEXT_SHORT)
            n = PACKET_TEXT_SHORT - 1;
        out[n] = '\0';
    }
    uint8_t byte() { return p < end ? *p++ : 0; }
    // Most significant byte first: 00 00 01 02 reads as 258. Bytes past the end count as zeros.
    int32_t s32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v = v << 8 | byte();
        return (int32_t)v;
    }
};

// The password is compared without stopping at the first differing byte.
static bool password_matches(const char *given)
{
    const char *want = cfg.console_password ? cfg.console_password : "";
    size_t a = std::strlen(given), b = std::strlen(want);
    // A difference in length is noted here, then each differing byte adds bits. The loop runs over
    // the longer text, with zeros standing in for the shorter one, and nothing takes a bit out
    // again.
    unsigned diff = a == b ? 0u : 1u;
    size_t n = a > b ? a : b;
    for (size_t i = 0; i < n; i++) {
        unsigned char x = i < a ? (unsigned char)given[i] : 0;
        unsigned char y = i < b ? (unsigned char)want[i] : 0;
        diff |= (unsigned)(x ^ y);
    }
    return diff == 0;
}

// ---------------------------------------------------------------------------
// The reply goes out through the console buffer; a long list is flushed as
// the buffer fills.

static bool reply_failed = false;

// Repeats the flush until the buffer is empty. An error, a flush that sends nothing or 1024 rounds
// give the reply up: the rest is discarded and reply_failed stops further output.
static bool flush_reply()
{
    for (int rounds = 0; console_buffer.len > 0; rounds++) {
        if (rounds >= 1024 || sockbuf_flush(&console_buffer) <= 0) {
            sockbuf_clear(&console_buffer);
            reply_failed = true;
            return false;
        }
    }
    return true;
}

// Takes a refused encode to mean a full buffer, so it flushes and tries once more; a second
// refusal fails the reply. After a failure further calls do nothing until serve_request resets the
// flag, so the commands need not check each put.
template <typename... A> static void put(const char *fmt, A... args)
{
    if (reply_failed)
        return;
    if (packet_encode(&console_buffer, fmt, args...) > 0)
        return;
    if (!flush_reply())
        return;
    if (packet_encode(&console_buffer, fmt, args...) <= 0)
        reply_failed = true;
}

// Accepts -1, so callers can pass a role that nobody holds. The handler goes before the close
// because the system may give the same descriptor number to the next socket.
static void drop_connection(int fd)
{
    if (fd < 0)
        return;
    remove_input_handler(fd);
    close_socket(fd);
    if (fd == console_fd) {
        console_fd = -1;
        console_trusted = false;
    }
    if (fd == console_pending_fd)
        console_pending_fd = -1;
}

// ---------------------------------------------------------------------------
// The commands.

static const char *race_title(int prace)
{
    // A bad index or a missing title becomes an empty text, so the row keeps its number of fields.
    return prace >= 0 && prace < MAX_RACE && race_table[prace].title ? race_table[prace].title : "";
}

static const char *class_title(int pclass)
{
    return pclass >= 0 && pclass < MAX_CLASS && class_table[pclass].title
               ? class_table[pclass].title
               : "";
}

static const char *monster_race_name(int r)
{
    // The race row holds an offset into the shared name text, not a pointer.
    return r_name ? r_name + r_info[r].name : "";
}

static void list_players()
{
    put("%c%d", 10, NumPlayers);
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++) {
        const player_type *p = Players_real[i];
        if (!p || p->conn == -1)
            continue;
        put("%s%s%s%d%d%d%d", p->name, race_title(p->prace), class_title(p->pclass), (int)p->lev,
            (int)p->wpos.wx, (int)p->wpos.wy, (int)p->wpos.wz);
    }
}

// Both passes of list_artifacts use this test, so the announced count equals the rows that follow.
// The check against max_a_idx keeps their loops, which run to MAX_A_IDX, inside the loaded rows.
static bool artifact_listed(int i)
{
    return a_info && i < max_a_idx && a_info[i].name_offset != 0 && a_info[i].existing > 0;
}

static void list_artifacts()
{
    int count = 0;
    for (int i = 0; i < MAX_A_IDX; i++)
        if (artifact_listed(i))
            count++;
    put("%c%d", 12, count);
    for (int i = 0; i < MAX_A_IDX; i++) {
        if (!artifact_listed(i))
            continue;
        char name[OBJECT_NAME_LEN];
        describe_artifact_known(0, name, i);
        put("%d%s", i, name);
    }
}

// Needs r_info loaded and r within it; the callers check both.
static bool unique_race(int r)
{
    return (r_info[r].flags1 & RF1_UNIQUE) != 0;
}

static void list_dead_uniques()
{
    int count = 0;
    const int last = MAX_R_IDX - 2;   // 1,150: the ghost race is no unique
    if (r_info)
        for (int r = 1; r <= last; r++)
            if (unique_race(r) && (r_info[r].max_num == 0 || r_info[r].kills != 0))
                count++;
    put("%c%d", 13, count);
    if (!r_info)
        return;
    for (int r = 1; r <= last; r++) {
        if (!unique_race(r) || r_info[r].kills == 0)
            continue;
        std::string text = monster_race_name(r);
        text += " has been killed by:\n";
        // Only characters now in the player table are looked at, so a killer who has left the game
        // is not named.
        bool anybody = false;
        for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++) {
            const player_type *p = Players_real[i];
            if (!p || p->r_killed[r] == 0)
                continue;
            text += "        ";
            text += p->name;
            text += "\n";
            anybody = true;
        }
        if (!anybody)
            text += "       Nobody\n";
        if (text.size() > (size_t)PACKET_TEXT_SHORT)
            text.resize(PACKET_TEXT_SHORT);
        put("%d%s", r, text.c_str());
    }
}

// Request fields: the artifact row, then nonzero to add one to its count or 0 to take one away.
// The count stays within 0 to 255, and a valid row is answered with 1 even when the count was
// already at its limit.
static void mark_artifact(request_reader &in)
{
    int32_t a = in.s32();
    int32_t created = in.s32();
    // Row 0 is no artifact and the table ends at 255.
    if (a < 1 || a >= MAX_A_IDX || !a_info || a >= max_a_idx) {
        put("%c%c", 14, 0);
        return;
    }
    artifact_type *art = &a_info[a];
    if (created) {
        if (art->existing < 255)
            art->existing++;
    } else if (art->existing > 0) {
        art->existing--;
    }
    put("%c%c", 14, 1);
}

static void set_unique_state(request_reader &in)
{
    int32_t r = in.s32();
    char name[PACKET_TEXT_SHORT];
    in.text(name);
    if (r < 1 || r >= MAX_R_IDX || !r_info) {
        put("%c%c", 15, 0);
        return;
    }
    monster_race_type *race = &r_info[r];
    // A row without a flag in any of the nine words is treated as unused and refused.
    if (!(race->flags1 | race->flags2 | race->flags3 | race->flags4 | race->flags5 |
          race->flags6 | race->flags7 | race->flags8 | race->flags9)) {
        put("%c%c", 15, 0);
        return;
    }
    // The name of a known player sets max_num to 0; an empty or unknown name sets it to 1.
    if (name[0] && lookup_player_id(name) != 0) {
        race->max_num = 0;
    } else {
        bool was_dead = race->max_num == 0;
        race->max_num = 1;
        // Announced only on a change from 0, so repeating the request does not repeat the message.
        if (was_dead) {
            char line[160];
            std::snprintf(line, sizeof line, "\xffv%s rises from the dead!", monster_race_name(r));
            msg_broadcast(0, line);
        }
    }
    put("%c%c", 15, 1);
}

// The name must match exactly, including upper and lower case.
static void kick_player(request_reader &in)
{
    char name[PACKET_TEXT_SHORT];
    in.text(name);
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++) {
        const player_type *p = Players_real[i];
        if (!p || p->conn == -1 || std::strcmp(p->name, name) != 0)
            continue;
        destroy_connection(p->conn, "kicked out");
        put("%c%c", 18, 1);
        // The search must end here: destroying the connection takes the character out of the
        // player table, so p and the index may no longer be valid.
        return;
    }
    put("%c%c", 18, 0);
}

static void run_command(int fd, uint8_t command, request_reader &in)
{
    switch (command) {
    case 10:
        list_players();
        break;
    case 11:
        (void)in.s32();
        break;
    case 12:
        list_artifacts();
        break;
    case 13:
        list_dead_uniques();
        break;
    case 14:
        mark_artifact(in);
        break;
    case 15:
        set_unique_state(in);
        break;
    case 16:
        put("%c", 16);
        // Sent now rather than by serve_request, because the next step closes the descriptor.
        flush_reply();
        drop_connection(fd);
        shutdown_server();
    case 17: {
        char text[PACKET_TEXT_SHORT];
        in.text(text);
        chat_dispatch(0, text);
        put("%c", 17);
        break;
    }
    case 18:
        kick_player(in);
        break;
    case 19:
        // The reply is the same either way; a failed read shows only in the log.
        if (!read_config_file())
            server_log("The console asked for the configuration again; it could not be read\n");
        put("%c", 19);
        break;
    }
}

// ---------------------------------------------------------------------------

bool console_buffer_init(int fd)
{
    // Remembered so that console_request can recognise the listener.
    console_listener = fd;
    if (sockbuf_init(&console_buffer, fd, CONSOLE_BUFFER_SIZE,
                     SOCKBUF_READABLE | SOCKBUF_WRITABLE) == -1) {
        server_log("No memory for console buffer.\n");
        return false;
    }
    return true;
}

static void accept_console(int listener)
{
    int32_t s = accept_socket(listener);
    if (s < 0) {
        // A console that cannot connect now is no reason to stop the game.
        time_t now = std::time(nullptr);
        if (now - last_accept_log >= ACCEPT_LOG_INTERVAL) {
            last_accept_log = now;
            server_log("Couldn't accept console TCP connection.\n");
        }
        return;
    }
    // Requests are read only when the socket is readable; replies block at
    // most for the send time-out.
    set_non_blocking(s, 0);
    // Without this limit a blocking send to a console that stopped reading could stall the game.
    struct timeval tv = {CONSOLE_SEND_TIMEOUT_SECONDS, 0};
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);

    // Only one newcomer can wait, so a later one replaces it. Without a trusted session the new
    // connection simply replaces the current one.
    if (console_fd >= 0 && console_trusted) {
        drop_connection(console_pending_fd);
        console_pending_fd = s;
    } else {
        drop_connection(console_fd);
        console_fd = s;
        console_trusted = false;
    }
    install_input_handler(console_request, s, 0);
}

static void serve_request(int fd)
{
    // No buffer means console_buffer_init failed or has not run.
    if (!console_buffer.buf)
        return;
    console_buffer.sock = fd;
    sockbuf_clear(&console_buffer);
    // An error or a closed connection ends here. Otherwise the bytes of this one read are taken as
    // the whole request.
    if (sockbuf_read(&console_buffer) <= 0) {
        drop_connection(fd);
        return;
    }
    // The request is copied out: the reply is built in the same buffer.
    std::string request((const char *)console_buffer.buf, (size_t)console_buffer.len);
    sockbuf_clear(&console_buffer);
    request_reader in{(const uint8_t *)request.data(),
                      (const uint8_t *)request.data() + request.size()};
    reply_failed = false;

    char password[PACKET_TEXT_SHORT];
    in.text(password);

    uint32_t address = peer_address(fd);
    // The log names the dotted address: a name lookup could hold the game
    // loop, and a stranger's guesses must cost the server nothing.
    char host[INET_ADDRSTRLEN] = "";
    struct in_addr in_address = {address};
    inet_ntop(AF_INET, &in_address, host, sizeof host);
    // Looked up without creating a record, so a right password at the first try takes no place in
    // the table.
    console_peer_type *peer = find_peer(address, false);
    int64_t now = now_ms();
    // A held request is refused even with the right password, but is neither counted nor timed, so
    // retrying does not prolong the hold. With a 1000 ms hold, a request after 400 ms is refused
    // and one after 1000 ms is checked.
    bool held = peer && now - peer->last_ms < hold_ms(peer->failures);
    if (held || !password_matches(password)) {
        put("%c", CONSOLE_WRONG_PASSWORD);
        flush_reply();
        if (held) {
            server_log("Console request from %s refused: too many wrong passwords.\n", host);
        } else {
            server_log("Illegal console command from %s.\n", host);
            peer = find_peer(address, true);
            peer->failures++;
            peer->last_ms = now;
        }
        // A wrong password alone leaves the connection open for another try; it is dropped only if
        // the answer could not be sent.
        if (reply_failed)
            drop_connection(fd);
        return;
    }
    // Clears the hold-off and frees the record for another address.
    if (peer)
        peer->failures = 0;

    server_log("Valid console command from %s.\n", host);
    if (fd == console_pending_fd) {
        // The newcomer proved itself: it takes the session over.
        int old = console_fd;
        console_pending_fd = -1;
        // Both roles are emptied before the old connection is dropped, so drop_connection only
        // closes it. The old descriptor may be -1 if that session has ended meanwhile.
        console_fd = -1;
        drop_connection(old);
        console_fd = fd;
    }
    if (fd == console_fd)
        console_trusted = true;

    uint8_t command = in.byte();
    // An unknown command gets no reply, but the connection stays open and keeps the trust it just
    // gained.
    if (command < 10 || command > 19) {
        server_log("Bizarre input on server console; ignoring.\n");
        return;
    }
    run_command(fd, command, in);
    flush_reply();
    if (reply_failed)
        drop_connection(fd);
}

void console_request(int fd, int32_t data)
{
    (void)data;
    if (fd == console_listener) {
        accept_console(fd);
        return;
    }
    // A descriptor that holds neither role is closed without being read.
    if (fd != console_fd && fd != console_pending_fd) {
        remove_input_handler(fd);
        close_socket(fd);
        return;
    }
    serve_request(fd);
}
