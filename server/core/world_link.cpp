#include "core/world_link.h"

#include "core/log.h"
#include "core/message.h"
#include "core/net_server.h"
#include "core/runlevel.h"
#include "core/sched.h"
#include "core/sock.h"
#include "data/config.h"
#include "player/hostility.h"
#include "player/player.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

// The record being sent; cleared before each use so that nothing of an
// earlier record goes out again.
static uint8_t world_out_record[WORLD_RECORD_SIZE];

// What has come from the world server and is not handled yet.
static uint8_t world_in[WORLD_BUFFER_SIZE];
static int16_t world_in_len = 0;

// Set once the challenge is answered; until then nothing else of the world
// server is believed.
static bool world_authenticated = false;

static remote_player_type *remote_players = nullptr;
static remote_server_type *remote_servers = nullptr;

static void put16(uint8_t *rec, int at, uint16_t v)
{
    std::memcpy(rec + at, &v, sizeof v);
}
static void put32(uint8_t *rec, int at, uint32_t v)
{
    std::memcpy(rec + at, &v, sizeof v);
}
static uint16_t get16(const uint8_t *rec, int at)
{
    uint16_t v;
    std::memcpy(&v, rec + at, sizeof v);
    return v;
}
static uint32_t get32(const uint8_t *rec, int at)
{
    uint32_t v;
    std::memcpy(&v, rec + at, sizeof v);
    return v;
}

// Copies the text into its field of size bytes, always ending inside it.
static void put_text(uint8_t *rec, int at, int size, const char *text)
{
    size_t len = text ? strnlen(text, size - 1) : 0;
    std::memcpy(rec + at, text ? text : "", len);
    rec[at + len] = 0;
}

// The text of the field, read no further than the field's end.
static void get_text(const uint8_t *rec, int at, int size, char *out, size_t out_size)
{
    size_t len = strnlen((const char *)rec + at, size);
    if (len >= out_size)
        len = out_size - 1;
    std::memcpy(out, rec + at, len);
    out[len] = 0;
}

static uint8_t *new_out_record(uint16_t type)
{
    std::memset(world_out_record, 0, sizeof world_out_record);
    put16(world_out_record, 0, type);
    return world_out_record;
}

// Sends the whole record at once; false without a link or when it could not.
static bool send_out_record()
{
    if (world_socket == -1)
        return false;
    return socket_send(world_socket, world_out_record, WORLD_RECORD_SIZE) == WORLD_RECORD_SIZE;
}

bool world_announce_player(int Ind, int joined, int quiet)
{
    const player_type *p = player_at_index(Ind);
    if (world_socket == -1 || !p)
        return false;
    uint8_t *rec = new_out_record(joined ? WORLD_ENTERED : WORLD_LEFT);
    put32(rec, 4, (uint32_t)p->id);
    put_text(rec, 10, 30, p->name);
    rec[40] = quiet ? 1 : 0;
    return send_out_record();
}

void world_send_message(const char *text)
{
    if (world_socket == -1)
        return;
    put_text(new_out_record(WORLD_MESSAGE), 4, 160, text);
    send_out_record();
}

void world_chat(int32_t id, const char *text)
{
    if (world_socket == -1)
        return;
    uint8_t *rec = new_out_record(WORLD_CHAT);
    put32(rec, 4, (uint32_t)id);
    put_text(rec, 8, 120, text);
    send_out_record();
}

void world_private_message(int32_t id, const char *from, const char *to, const char *text)
{
    if (world_socket == -1)
        return;
    int16_t server = 0;
    for (const remote_player_type *r = remote_players; r; r = r->next)
        if (std::strcmp(r->name, to) == 0) {
            server = r->server;
            break;
        }
    uint8_t *rec = new_out_record(WORLD_PRIVATE);
    put32(rec, 4, (uint32_t)id);
    put16(rec, 8, (uint16_t)server);
    put_text(rec, 10, 80, from);
    put_text(rec, 90, 80, to);
    put_text(rec, 170, 120, text);
    send_out_record();
}

const remote_player_type *find_remote_player(const char *name, int16_t server)
{
    if (!name)
        return nullptr;
    for (const remote_player_type *r = remote_players; r; r = r->next)
        if (strcasecmp(r->name, name) == 0 && (!server || r->server == server))
            return r;
    return nullptr;
}

static void drop_remote_players(int16_t server, bool all)
{
    for (remote_player_type **at = &remote_players; *at;) {
        if (all || (*at)->server == server) {
            remote_player_type *gone = *at;
            *at = gone->next;
            delete gone;
        } else {
            at = &(*at)->next;
        }
    }
}

void world_player_event(const uint8_t *rec)
{
    uint16_t type = get16(rec, 0);
    char name[30];
    get_text(rec, 10, 30, name, sizeof name);
    if (!rec[40])
        msg_broadcast_format(0, "\xffs%s has %s the game on another server.", name,
                             type == WORLD_ENTERED ? "entered" : "left");
    int16_t server = (int16_t)get16(rec, 8);
    if (type == WORLD_ENTERED && server == 0)
        return;
    remote_player_type **at = &remote_players;
    while (*at && std::strcmp((*at)->name, name) != 0)
        at = &(*at)->next;
    if (type == WORLD_ENTERED && !*at) {
        remote_player_type *r = new (std::nothrow) remote_player_type{};
        if (!r)
            return;
        r->id = (int32_t)get32(rec, 4);
        r->server = server;
        std::memcpy(r->name, name, sizeof r->name);
        r->next = remote_players;
        remote_players = r;
    } else if (type == WORLD_LEFT && *at) {
        remote_player_type *gone = *at;
        *at = gone->next;
        delete gone;
    }
}

void list_remote_players(FILE *fp)
{
    if (!fp || !remote_players)
        return;
    std::fputs("\n\xffy Remote players on different servers:\n\n", fp);
    for (const remote_player_type *r = remote_players; r; r = r->next) {
        const remote_server_type *s = remote_servers;
        while (s && s->id != (uint16_t)r->server)
            s = s->next;
        char where[32];
        if (s)
            std::snprintf(where, sizeof where, "%s", s->name);
        else
            std::snprintf(where, sizeof where, "%d", r->server);
        std::fprintf(fp, "\xff%c  %s\xffs on '%s'\n", r->server ? 'w' : 'W', r->name, where);
    }
}

// Whether the player at Ind ignores the remote speaker.
static bool ignores_remote(int Ind, int16_t server, int32_t id)
{
    const player_type *p = player_at_index(Ind);
    for (const remote_ignore_type *r = p ? p->remote_ignore_list : nullptr; r; r = r->next)
        if (r->server == server && r->id == id)
            return true;
    return false;
}

static void handle_record(uint8_t *rec)
{
    uint16_t type = get16(rec, 0);
    if (!world_authenticated && type != WORLD_CHALLENGE) {
        server_log("World server record %d before the challenge was answered: dropped\n", type);
        return;
    }
    switch (type) {
    case WORLD_CHAT: {
        char text[121];
        get_text(rec, 8, 120, text, sizeof text);
        int16_t server = (int16_t)get16(rec, 2);
        int32_t id = (int32_t)get32(rec, 4);
        for (int i = 1; i <= NumPlayers; i++) {
            const player_type *q = player_at_index(i);
            if (q && q->conn != -1 && !ignores_remote(i, server, id))
                msg_print(i, text);
        }
        break;
    }
    case WORLD_ENTERED:
    case WORLD_LEFT:
        world_player_event(rec);
        break;
    case WORLD_MESSAGE: {
        char text[161];
        get_text(rec, 4, 160, text, sizeof text);
        msg_broadcast_format(0, "%s", text);
        break;
    }
    case WORLD_CHALLENGE: {
        char challenge[25];
        get_text(rec, 4, 24, challenge, sizeof challenge);
        put32(rec, 28, world_challenge_answer(cfg.pass ? cfg.pass : "", challenge));
        if (world_socket != -1)
            socket_send(world_socket, rec, WORLD_RECORD_SIZE);
        world_authenticated = true;
        for (int i = 1; i <= NumPlayers; i++) {
            const player_type *q = player_at_index(i);
            if (q && q->conn != -1 && !q->admin_dm)
                world_announce_player(i, 1, 0);
        }
        break;
    }
    case WORLD_SERVER_GONE: {
        int16_t server = (int16_t)get16(rec, 4);
        drop_remote_players(server, false);
        for (remote_server_type **at = &remote_servers; *at;) {
            if ((int16_t)(*at)->id == server) {
                remote_server_type *gone = *at;
                *at = gone->next;
                delete gone;
            } else {
                at = &(*at)->next;
            }
        }
        break;
    }
    case WORLD_SHUTDOWN:
        server_log("The world server asks for a shutdown\n");
        set_runlevel(0);
        break;
    case WORLD_PRIVATE: {
        char from[81], to[81], text[121];
        get_text(rec, 10, 80, from, sizeof from);
        get_text(rec, 90, 80, to, sizeof to);
        get_text(rec, 170, 120, text, sizeof text);
        int16_t server = (int16_t)get16(rec, 2);
        int32_t id = (int32_t)get32(rec, 4);
        for (int i = 1; i <= NumPlayers; i++) {
            const player_type *q = player_at_index(i);
            if (q && std::strcmp(q->name, to) == 0 && !ignores_remote(i, server, id))
                msg_print_formatted(i, "\xffs[%s:%s] %s", from, q->name, text);
        }
        break;
    }
    case WORLD_SERVER_JOINED: {
        // A server announced again (the list outlives a reconnect) gets its
        // new name rather than a second entry, so the list stays one entry
        // per server id however often the world server repeats itself.
        uint16_t id = get16(rec, 4);
        remote_server_type *s = remote_servers;
        while (s && s->id != id)
            s = s->next;
        if (!s) {
            s = new (std::nothrow) remote_server_type{};
            if (!s)
                break;
            s->id = id;
            s->next = remote_servers;
            remote_servers = s;
        }
        get_text(rec, 8, 30, s->name, sizeof s->name);
        break;
    }
    default:
        server_log("unknown packet from world: %d\n", type);
        break;
    }
}

void world_input(int fd, int32_t data)
{
    (void)data;
    int32_t got = socket_receive(fd, world_in + world_in_len, WORLD_BUFFER_SIZE - world_in_len);
    if (got == 0) {
        server_log("pfft. world server closed\n");
        remove_input_handler(fd);
        close_socket(fd);
        drop_remote_players(0, true);
        if (world_socket == fd)
            world_socket = -1;
        world_in_len = 0;
        world_authenticated = false;
        return;
    }
    if (got < 0)
        return;
    world_in_len = (int16_t)(world_in_len + got);
    int at = 0;
    while (world_in_len - at >= WORLD_RECORD_SIZE) {
        handle_record(world_in + at);
        at += WORLD_RECORD_SIZE;
    }
    std::memmove(world_in, world_in + at, world_in_len - at);
    world_in_len = (int16_t)(world_in_len - at);
}

// SHA-256, for the keyed check value of the challenge.
namespace {
struct sha256_state {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint8_t block[64];
    size_t used = 0;
    uint64_t total = 0;
};

const uint32_t SHA256_K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
    0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
    0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
    0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
    0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
    0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
    0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
    0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2};

uint32_t rotr(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

void sha256_block(sha256_state &s)
{
    uint32_t w[64];
    for (int i = 0; i < 16; i++)
        w[i] = (uint32_t)s.block[4 * i] << 24 | (uint32_t)s.block[4 * i + 1] << 16 |
               (uint32_t)s.block[4 * i + 2] << 8 | s.block[4 * i + 3];
    for (int i = 16; i < 64; i++) {
        uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = s.h[0], b = s.h[1], c = s.h[2], d = s.h[3], e = s.h[4], f = s.h[5],
             g = s.h[6], h = s.h[7];
    for (int i = 0; i < 64; i++) {
        uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                      SHA256_K[i] + w[i];
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    s.h[0] += a, s.h[1] += b, s.h[2] += c, s.h[3] += d;
    s.h[4] += e, s.h[5] += f, s.h[6] += g, s.h[7] += h;
}

void sha256_add(sha256_state &s, const uint8_t *bytes, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        s.block[s.used++] = bytes[i];
        if (s.used == 64) {
            sha256_block(s);
            s.used = 0;
        }
    }
    s.total += n;
}

void sha256_end(sha256_state &s, uint8_t out[32])
{
    uint64_t bits = s.total * 8;
    uint8_t pad = 0x80;
    sha256_add(s, &pad, 1);
    pad = 0;
    while (s.used != 56)
        sha256_add(s, &pad, 1);
    for (int i = 7; i >= 0; i--) {
        uint8_t b = (uint8_t)(bits >> (8 * i));
        sha256_add(s, &b, 1);
    }
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 4; j++)
            out[4 * i + j] = (uint8_t)(s.h[i] >> (24 - 8 * j));
}
} // namespace

uint32_t world_challenge_answer(const char *password, const char *challenge)
{
    uint8_t key[64] = {0};
    size_t key_len = password ? std::strlen(password) : 0;
    if (key_len > 64) {
        sha256_state k;
        sha256_add(k, (const uint8_t *)password, key_len);
        sha256_end(k, key);
    } else if (key_len) {
        std::memcpy(key, password, key_len);
    }
    uint8_t ipad[64], opad[64];
    for (int i = 0; i < 64; i++) {
        ipad[i] = key[i] ^ 0x36;
        opad[i] = key[i] ^ 0x5c;
    }
    uint8_t inner[32], outer[32];
    sha256_state s;
    sha256_add(s, ipad, 64);
    if (challenge)
        sha256_add(s, (const uint8_t *)challenge, std::strlen(challenge));
    sha256_end(s, inner);
    sha256_state t;
    sha256_add(t, opad, 64);
    sha256_add(t, inner, 32);
    sha256_end(t, outer);
    return (uint32_t)outer[0] << 24 | (uint32_t)outer[1] << 16 | (uint32_t)outer[2] << 8 | outer[3];
}
