#include "core/login.h"

#include "core/bans.h"
#include "core/connection.h"
#include "core/enter_game.h"
#include "core/files.h"
#include "core/format.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/net_server.h"
#include "core/dispatch.h"
#include "core/protocol.h"
#include "core/runlevel.h"
#include "core/sched.h"
#include "core/send_thread.h"
#include "core/sock.h"
#include "core/tick.h"
#include "data/config.h"
#include "player/account.h"
#include "player/id_table.h"
#include "player/player.h"
#include "player/player.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

// Every accept of one listener event is bounded, so a flood of connections
// cannot hold the loop.
static const int MAX_ACCEPTS_PER_EVENT = 64;
// Packets of the login state handled in one input event.
static const int MAX_LOGIN_PACKETS_PER_EVENT = 16;

// ---- Sockets waiting for their contact packet ----

struct pending_contact_type {
    int fd;
    int32_t accepted_turn;
    char addr[20];
};

int max_pending_contacts = MAX_PENDING_CONTACTS;
static pending_contact_type pending_contacts[MAX_PENDING_CONTACTS];
static int spare_fd = -1;
static int pending_count = 0;

int pending_contact_count()
{
    return pending_count;
}

void forget_pending_contact(int fd)
{
    for (int i = 0; i < pending_count; i++)
        if (pending_contacts[i].fd == fd) {
            pending_contacts[i] = pending_contacts[--pending_count];
            return;
        }
}

static void close_contact_socket(int fd)
{
    remove_input_handler(fd);
    forget_pending_contact(fd);
    close_socket(fd);
}

void close_pending_contacts()
{
    while (pending_count > 0)
        close_contact_socket(pending_contacts[0].fd);
}

void check_pending_contacts()
{
    for (int i = 0; i < pending_count;) {
        pending_contact_type *p = &pending_contacts[i];
        int64_t limit = (int64_t)p->accepted_turn + (int64_t)CONTACT_TIMEOUT * cfg.fps;
        if (limit < turn) {
            server_log("%s: Contact time-out for %s\n", log_timestamp(), p->addr);
            close_contact_socket(p->fd);
            continue;   // the last entry moved into slot i
        }
        i++;
    }
}

void reserve_spare_descriptor()
{
    if (spare_fd < 0)
        spare_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
}

static void accept_contacts(int listener)
{
    for (int n = 0; n < MAX_ACCEPTS_PER_EVENT; n++) {
        int32_t fd = accept_socket(listener);
        if (fd == -1) {
            // Nothing more waiting is the normal end; anything else is one
            // failed accept, which ends only that attempt.
            int err = errno;
            if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR)
                return;
            server_log("Couldn't accept game TCP connection: %s\n", std::strerror(err));
            // Out of descriptors the waiting client would make the listener
            // ready for ever: the spare descriptor makes room to take it and
            // close it at once.
            if ((err == EMFILE || err == ENFILE) && spare_fd >= 0) {
                ::close(spare_fd);
                spare_fd = -1;
                int32_t s = accept_socket(listener);
                if (s >= 0)
                    close_socket(s);
                reserve_spare_descriptor();
            }
            return;
        }
        char addr[20];
        inet_ntop(AF_INET, &last_peer_address.sin_addr, addr, sizeof addr);
        if (pending_count >= max_pending_contacts || pending_count >= MAX_PENDING_CONTACTS) {
            server_log("Too many connections without a contact packet; closing one from %s\n",
                       addr);
            close_socket(fd);
            continue;
        }
        pending_contact_type *p = &pending_contacts[pending_count++];
        p->fd = fd;
        p->accepted_turn = turn;
        std::snprintf(p->addr, sizeof p->addr, "%s", addr);
        install_input_handler(contact_request, fd, 2);
    }
}

// Cuts the text at the first byte outside 32..122; true when it had one.
static bool cut_at_bad_byte(char *text)
{
    for (unsigned char *s = (unsigned char *)text; *s; s++)
        if (*s < 32 || *s > 122) {
            *s = 0;
            return true;
        }
    return false;
}

// Whether a file of names in the working directory lists the name: one of
// its lines (80 bytes at most) is exactly the name and its line end.
static bool name_file_lists(FILE *fp, const char *name)
{
    char line[80];
    size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, fp))
        if (std::strlen(line) == n + 1 && std::strncmp(line, name, n) == 0)
            return true;
    return false;
}

// The allowlist admits everybody when it does not exist.
static bool allowlist_admits(const char *nick)
{
    FILE *fp = std::fopen("allowlist", "r");
    if (!fp)
        return true;
    bool listed = name_file_lists(fp, nick);
    std::fclose(fp);
    return listed;
}

static bool forbidlist_forbids(const char *name)
{
    FILE *fp = std::fopen("forbidlist", "r");
    if (!fp)
        return false;
    bool listed = name_file_lists(fp, name);
    std::fclose(fp);
    return listed;
}

static void handle_contact(int fd)
{
    sockbuf_type *sb = &contact_buffer;
    sockbuf_clear(sb);
    int32_t n = receive_datagram(fd, sb->buf, sb->size);
    if (n == 0) {
        close_contact_socket(fd);
        return;
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return;
        take_socket_error(fd);
        return;
    }
    if (n <= 8)
        return;
    sb->len = n;
    sb->ptr = sb->buf;

    struct sockaddr_in peer;
    socklen_t plen = sizeof peer;
    if (getpeername(fd, (struct sockaddr *)&peer, &plen) != 0) {
        server_log("Lost connection from unknown peer\n");
        close_contact_socket(fd);
        return;
    }
    char addr[20];
    inet_ntop(AF_INET, &peer.sin_addr, addr, sizeof addr);
    int32_t peer_port_number = ntohs(peer.sin_port);

    uint32_t magic;
    char real_name[PACKET_TEXT_SHORT], nick[PACKET_TEXT_SHORT], host[PACKET_TEXT_SHORT];
    uint16_t port, version;
    uint8_t request;
    if (packet_decode(sb, "%u", &magic) <= 0) {
        write_plain_logf("Incompatible packet from %s", addr);
        return;
    }
    if (packet_decode(sb, "%s%hu%c", real_name, &port, &request) <= 0) {
        write_plain_logf("Incomplete packet from %s", addr);
        return;
    }
    port = (uint16_t)peer_port_number;
    if (packet_decode(sb, "%s%s%hu", nick, host, &version) <= 0) {
        write_plain_logf("Incomplete login from %s", addr);
        return;
    }
    nick[79] = 0;
    host[79] = 0;
    real_name[79] = 0;

    bool bad = false;
    bad |= cut_at_bad_byte(nick);
    bad |= cut_at_bad_byte(real_name);
    bad |= cut_at_bad_byte(host);

    uint8_t status = CONTACT_SUCCESS;
    int32_t number = 0;
    if (bad)
        status = CONTACT_E_INVAL;
    else if (NumPlayers > 1022)
        status = CONTACT_E_GAME_FULL;
    else if (version < PROTOCOL_VERSION)
        status = CONTACT_E_VERSION_OLD;
    else if (version > PROTOCOL_VERSION)
        status = CONTACT_E_VERSION_NEW;
    else if (!allowlist_admits(nick))
        status = CONTACT_E_NOT_LISTED;
    else if (is_address_banned(addr))
        status = CONTACT_E_BANNED;
    else {
        number = setup_connection(real_name, nick, addr, host, version, fd);
        if (number == -1)
            status = CONTACT_E_SOCKET;
    }

    if (status != CONTACT_SUCCESS)
        server_log("%s: Connection refused(%d).. %s=%s@%s (%s/%d)\n", log_timestamp(), (int)status,
                   nick, real_name, host, addr, (int)port);

    // A slot that could not be set up may have closed the socket already.
    if (status == CONTACT_E_SOCKET && !input_handler_installed(fd))
        return;

    // What followed the contact packet in the same read belongs to the
    // connection (a client may send its verify packet at once).
    int32_t rest_len = (int32_t)(sb->buf + sb->len - sb->ptr);
    uint8_t rest[READ_BUF_SIZE];
    if (status == CONTACT_SUCCESS && rest_len > 0) {
        if (rest_len > READ_BUF_SIZE)
            rest_len = READ_BUF_SIZE;
        std::memcpy(rest, sb->ptr, (size_t)rest_len);
    } else {
        rest_len = 0;
    }

    sockbuf_clear(sb);
    if (packet_encode(sb, "%c%c%d%d", (int)request, (int)status, (int)number, 1) > 0) {
        if (socket_send(fd, sb->buf, sb->len) != sb->len)
            take_socket_error(contact_socket);
    }
    sockbuf_clear(sb);

    if (status == CONTACT_SUCCESS && rest_len > 0) {
        int32_t ind = find_connection_by_socket(fd);
        if (ind >= 0) {
            sockbuf_write(&connections[ind].read_buf, rest, rest_len);
            connection_input(fd, ind);
        }
    }
}

void contact_request(int fd, int32_t data)
{
    if (fd == contact_socket && data == 0) {
        accept_contacts(fd);
        return;
    }
    handle_contact(fd);
}

// ---- Verify ----

// Unread bytes of the read buffer.
static int32_t unread_bytes(const sockbuf_type *sb)
{
    return sb->buf ? (int32_t)(sb->buf + sb->len - sb->ptr) : 0;
}

// Reads what the socket has into the read buffer. False when the client has
// gone (the read buffer holds nothing to handle and the stream ended or
// failed); *nothing is set when there is nothing to handle now.
static bool read_login_input(connection_type *c, bool *nothing)
{
    *nothing = false;
    if (c->write_buf.sock == -1) {
        *nothing = unread_bytes(&c->read_buf) == 0;
        return true;
    }
    errno = 0;
    int32_t n = sockbuf_read(&c->read_buf);
    if (unread_bytes(&c->read_buf) > 0)
        return true;
    if (n == -1 || (n == 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        return false;
    *nothing = true;
    return true;
}

static void close_client_socket(connection_type *c)
{
    settle_send_slot((int32_t)(c - connections), &c->write_buf);
    if (c->write_buf.sock != -1) {
        remove_input_handler(c->write_buf.sock);
        close_socket(c->write_buf.sock);
    }
    c->write_buf.sock = -1;
    c->read_buf.sock = -1;
}

// The verify failed: the client hears so and the connection ends.
static void refuse_verify(int32_t ind, const char *reason)
{
    connection_type *c = &connections[ind];
    if (packet_encode(&c->reliable_queue, "%c%c%c", PKT_REPLY, PKT_VERIFY, REPLY_FAILURE) <= 0) {
        destroy_connection(ind, "write error");
        return;
    }
    if (flush_reliable(ind) == -1)
        return;
    destroy_connection(ind, reason);
}

void receive_verify(int32_t ind)
{
    connection_type *c = &connections[ind];
    bool nothing;
    if (!read_login_input(c, &nothing)) {
        close_client_socket(c);
        destroy_connection(ind, "TCP connection closed");
        return;
    }
    if (nothing)
        return;
    c->client_port = peer_port(c->write_buf.sock);

    if (*c->read_buf.ptr != PKT_VERIFY) {
        refuse_verify(ind, "not connecting");
        return;
    }
    uint8_t type;
    char real_name[PACKET_TEXT_SHORT], nick[PACKET_TEXT_SHORT], pass[PACKET_TEXT_SHORT];
    if (packet_decode(&c->read_buf, "%c%s%s%s", &type, real_name, nick, pass) <= 0) {
        refuse_verify(ind, "verify broken");
        return;
    }

    char line[512];
    size_t len = format_to_buffer(line, sizeof line, "%s: Welcome %s=%s@%s (%s/%d)", log_timestamp(),
                                  c->nick, c->real_name, c->host, c->addr, (int)c->client_port);
    if (c->version != PROTOCOL_VERSION && len < sizeof line)
        format_to_buffer(line + len, sizeof line - len, " (version %04x)", (unsigned)c->version);
    server_log("%s\n", line);

    if (std::strcmp(real_name, c->real_name) != 0) {
        // The names come from the client: cut like the contact fields, so
        // no line end or escape byte of theirs reaches the log.
        cut_at_bad_byte(real_name);
        cut_at_bad_byte(nick);
        write_plain_logf("Client verified incorrectly (%s, %s)(%s, %s)", real_name, nick, c->real_name,
                  c->nick);
        std::memset(pass, 0, sizeof pass);
        refuse_verify(ind, "verify incorrect");
        return;
    }

    if (c->pass) {
        std::memset(c->pass, 0, std::strlen(c->pass));
        string_release(c->pass);
    }
    c->pass = string_duplicate(pass);
    std::memset(pass, 0, sizeof pass);
    sockbuf_clear(&c->write_buf);
    if (packet_encode(&c->reliable_queue, "%c%c%c", PKT_REPLY, PKT_VERIFY, REPLY_SUCCESS) <= 0 ||
        packet_encode(&c->reliable_queue, "%c%u", PKT_MAGIC, (unsigned)c->magic) <= 0) {
        destroy_connection(ind, "write error");
        return;
    }
    int32_t sent = flush_reliable(ind);
    if (sent == -1)
        return;
    if (sent > 0) {
        set_connection_state(ind, CS_SETUP, TIMEOUT_SETUP);
        send_setup_data(ind);
        return;
    }
    destroy_connection(ind, "confirm failed");
}

// ---- Setup data ----

int32_t send_setup_data(int32_t ind)
{
    connection_type *c = &connections[ind];
    if (c->state != CS_SETUP) {
        destroy_connection(ind, "not setup");
        return -1;
    }
    if (c->setup_sent == 0) {
        if (packet_encode(&c->reliable_queue, "%ld%hd%c%c%ld", (int)setup_info.motd_len,
                          (int)setup_info.fps, (int)setup_info.max_race, (int)setup_info.max_class,
                          (int)setup_info.setup_size) <= 0) {
            destroy_connection(ind, "Setup 0 write error");
            return -1;
        }
        for (int i = 0; i < setup_info.max_race; i++) {
            const player_race_type *r = &race_table[i];
            packet_encode(&c->reliable_queue, "%c%c%c%c%c%c%s%ld", r->r_adj[0] + 50,
                          r->r_adj[1] + 50, r->r_adj[2] + 50, r->r_adj[3] + 50, r->r_adj[4] + 50,
                          r->r_adj[5] + 50, r->title, (int)r->choice);
        }
        for (int i = 0; i < setup_info.max_class; i++) {
            const player_class_type *k = &class_table[i];
            packet_encode(&c->reliable_queue, "%c%c%c%c%c%c%s", k->c_adj[0] + 50, k->c_adj[1] + 50,
                          k->c_adj[2] + 50, k->c_adj[3] + 50, k->c_adj[4] + 50, k->c_adj[5] + 50,
                          k->title);
        }
    } else if (c->setup_sent >= setup_info.motd_len) {
        set_connection_state(ind, CS_LOGIN, TIMEOUT_LOGIN);
        return 0;
    } else if (c->reliable_queue.len > 0) {
        // The earlier piece has not left yet: wait for the connection upkeep
        // to flush it rather than stacking pieces behind it.
        return 0;
    }

    int32_t room = c->reliable_queue.size < 4096 ? c->reliable_queue.size : 4096;
    room -= c->reliable_queue.len;
    if (room <= 0)
        return 0;
    int32_t piece = setup_info.motd_len - c->setup_sent;
    if (piece > room)
        piece = room;
    if (sockbuf_write(&c->reliable_queue, setup_info.motd + c->setup_sent, piece) != piece) {
        destroy_connection(ind, "sockbuf write setup error");
        return -1;
    }
    c->setup_sent += piece;
    if (piece >= 512)
        c->activity_turn += piece * setup_info.fps / 4096 + 1;
    if (c->setup_sent < setup_info.motd_len)
        return 0;
    set_connection_state(ind, CS_LOGIN, TIMEOUT_LOGIN);
    return 0;
}

// ---- Login and play ----

static int16_t take_s16(const uint8_t *p)
{
    return (int16_t)(((uint16_t)p[0] << 8) | p[1]);
}

// The byte count of the play packet after its type and the three shorts.
static const int32_t PLAY_REST_SIZE = 12 + 96 + 2 * (127 + 256 + 1024 + 1152);

static int32_t receive_play_once(int32_t ind)
{
    connection_type *c = &connections[ind];
    if (c->state != CS_PLAY) {
        bool nothing;
        if (!read_login_input(c, &nothing)) {
            close_client_socket(c);
            destroy_connection(ind, "disconnect in play");
            return -1;
        }
        if (nothing)
            return 0;
    }
    // The type byte is looked at in place, and the play packet's head is
    // decoded with it in one go: a decode that reads more drops the bytes
    // before the read position, and the packet's start must stay in the
    // buffer for the wait below. The start is kept as a stream position,
    // since that read also moves the bytes to the buffer's front.
    if (unread_bytes(&c->read_buf) < 1) {
        write_plain_logf("Cannot receive play packet");
        destroy_connection(ind, "receive error in play");
        return -1;
    }
    int64_t start = sockbuf_position(&c->read_buf);
    uint8_t type = *c->read_buf.ptr;
    if (type != PKT_PLAY) {
        c->read_buf.ptr++;
        return type == PKT_LOGIN ? receive_login(ind) : 0;
    }

    int16_t sex, race, pclass;
    int32_t n = packet_decode(&c->read_buf, "%c%hd%hd%hd", &type, &sex, &race, &pclass);
    if (n == 0 || (n > 0 && unread_bytes(&c->read_buf) < PLAY_REST_SIZE)) {
        // The rest of the packet has not come yet: it is handled whole later.
        uint8_t *first = sockbuf_at(&c->read_buf, start);
        if (!first) {
            write_plain_logf("Play packet is broken");
            destroy_connection(ind, "receive error 2 in play");
            return -1;
        }
        c->read_buf.ptr = first;
        return 1;
    }
    if (n < 0) {
        write_plain_logf("Play packet is broken");
        destroy_connection(ind, "receive error 2 in play");
        return -1;
    }
    c->sex = sex;
    c->race = race;
    c->pclass = pclass;
    const uint8_t *p = c->read_buf.ptr;
    for (int i = 0; i < 6; i++, p += 2)
        c->stat_order[i] = take_s16(p);
    std::memcpy(c->options, p, sizeof c->options);
    p += sizeof c->options;
    struct pair_list {
        uint8_t *attr, *chr;
        int count;
    } lists[] = {{c->tval_attr, c->tval_char, 127},
                 {c->feat_attr, c->feat_char, 256},
                 {c->kind_attr, c->kind_char, 1024},
                 {c->race_attr, c->race_char, 1152}};
    for (const pair_list &l : lists)
        for (int i = 0; i < l.count; i++) {
            l.attr[i] = *p++;
            l.chr[i] = *p++;
        }
    c->read_buf.ptr = (uint8_t *)p;

    if (c->state == CS_LOGIN) {
        // The play packet brings in the chosen character only: the account
        // step and the choice must have come first.
        if (!c->account_verified || !c->char_name) {
            destroy_connection(ind, "not login");
            return -1;
        }
        return enter_game(ind);
    }
    if (c->state == CS_PLAY)
        return flush_reliable(ind) == -1 ? -1 : 0;
    write_plain_logf("Connection not in login state (%02x)", (unsigned)c->state);
    destroy_connection(ind, "not login");
    return -1;
}

int32_t receive_play(int32_t ind)
{
    connection_type *c = &connections[ind];
    if (c->state != CS_LOGIN)
        return receive_play_once(ind);
    // Packets that came together are handled together, so a client that sends
    // its choice right behind the account step is not left waiting.
    int32_t result = 0;
    for (int i = 0; i < MAX_LOGIN_PACKETS_PER_EVENT; i++) {
        int64_t before = sockbuf_position(&c->read_buf);
        result = receive_play_once(ind);
        if (result == -1 || c->state != CS_LOGIN || sockbuf_position(&c->read_buf) == before ||
            unread_bytes(&c->read_buf) == 0)
            break;
    }
    return result;
}

static const char *character_colour(int mode)
{
    if (mode & 8)
        return "\xffg";
    if (mode & 4)
        return "\xff" "D";
    if (mode & 2)
        return "\xffW";
    return "\xffw";
}

static int32_t account_step(int32_t ind)
{
    connection_type *c = &connections[ind];
    if (check_login_names(c->nick, c->real_name, c->host, c->addr, false) != 0) {
        destroy_connection(ind, "The server didn't like your nickname, realname or hostname");
        return -1;
    }
    account_record_type *acc = c->pass ? account_open(c->nick, c->pass, false) : nullptr;
    if (!acc) {
        destroy_connection(ind, "login failure");
        return -1;
    }
    packet_encode(&c->reliable_queue, "%c%d%d%d%d", PKT_ACCOUNT_REPLY, 0, 0, 0,
                  (acc->flags & ACC_ADMIN) ? 0 : 1);
    c->account_verified = 1;
    std::memset(c->pass, 0, std::strlen(c->pass));
    string_release(c->pass);
    c->pass = nullptr;

    int32_t *ids = nullptr;
    int count = list_account_characters(&ids, acc->id);
    for (int i = 0; i < count; i++) {
        const char *name = player_id_name(ids[i]);
        uint16_t rc = player_id_race_class(ids[i]);
        packet_encode(&c->reliable_queue, "%c%s%s%hd%hd%hd", PKT_CHARACTER_ENTRY,
                      character_colour(player_id_mode(ids[i])), name ? name : "",
                      player_id_level(ids[i]), rc & 0xFF, rc >> 8);
    }
    if (ids)
        mem_release(ids, (int32_t)(count * sizeof(int32_t)));
    packet_encode(&c->reliable_queue, "%c%s%s%hd%hd%hd", PKT_CHARACTER_ENTRY, "", "", 0, 0, 0);
    account_release(acc);
    sockbuf_flush(&c->write_buf);
    return 1;
}

bool is_safe_character_name(const char *name)
{
    for (const unsigned char *s = (const unsigned char *)name; *s; s++)
        if (*s < 32 || *s > 126 || *s == '"' || *s == '\\' || *s == '/')
            return false;
    return true;
}

static int32_t character_choice(int32_t ind, char *name)
{
    connection_type *c = &connections[ind];
    if (!c->account_verified) {
        server_log("EXPLOIT: Missing password of player %s.\n", c->nick);
        destroy_connection(ind, "Missing password");
        return -1;
    }
    name[19] = 0;
    // A name that could break a log line, a file name or a script is refused
    // before it is written anywhere.
    if (!is_safe_character_name(name)) {
        server_log("Player %s chose a character name with unsafe characters\n", c->nick);
        destroy_connection(ind, "Security violation");
        return -1;
    }
    server_log("Player %s chooses character '%s' (strlen=%d)\n", c->nick, name,
               (int)std::strlen(name));
    size_t len = std::strlen(name);
    while (len > 0 && (name[len - 1] == ' ' || name[len - 1] == '\t'))
        name[--len] = 0;
    for (char *s = name; *s; s++)
        if (std::strchr("!()*:=?|", *s))
            *s = '_';

    if (forbidlist_forbids(name)) {
        destroy_connection(ind, "Forbidden character name. Please choose a different name.");
        return -1;
    }

    in_play_character_type in_play[MAX_PLAYERS];
    int in_play_count = 0;
    for (int i = 1; i <= NumPlayers; i++)
        if (Players_real[i]) {
            in_play[in_play_count].id = Players_real[i]->id;
            int32_t account = player_id_account(Players_real[i]->id);
            in_play[in_play_count].account = account < 0 ? 0 : (uint32_t)account;
            in_play[in_play_count].name = Players_real[i]->name;
            in_play_count++;
        }
    if (!may_use_character_name(c->nick, name, in_play, in_play_count)) {
        destroy_connection(ind, "Name already owned");
        return -1;
    }
    if (check_login_names(name, c->real_name, c->host, c->addr, true) != 0) {
        destroy_connection(ind, "Security violation");
        return -1;
    }
    packet_encode(&c->reliable_queue, "%c", lookup_player_id(name) ? CHOICE_EXISTS : CHOICE_NEW);
    string_release(c->char_name);
    c->char_name = string_duplicate(name);
    return 1;
}

int32_t receive_login(int32_t ind)
{
    connection_type *c = &connections[ind];
    char name[PACKET_TEXT_SHORT];
    int32_t n = packet_decode(&c->read_buf, "%s", name);
    if (n != 1) {
        write_plain_logf("Failed reading login packet");
        destroy_connection(ind, "receive error in login");
        return -1;
    }
    if (!name[0])
        return account_step(ind);
    return character_choice(ind, name);
}

int check_login_names(const char *name, const char *real_name, const char *host,
                      const char *addr, bool take_over)
{
    if (!real_name || !real_name[0] || !host || !host[0] || !name || name[0] < 'A' ||
        name[0] > 'Z' || !is_safe_character_name(name))
        return CONTACT_E_INVAL;
    if (!take_over)
        return 0;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        if (!p || p->conn < 0 || p->conn >= max_connections || compare_nocase(p->name, name) != 0)
            continue;
        connection_type *other = &connections[p->conn];
        if (compare_nocase(other->real_name ? other->real_name : "", real_name) != 0 ||
            compare_nocase(other->addr ? other->addr : "", addr ? addr : "") != 0 ||
            cfg.runlevel == RUNLEVEL_EDIT)   // no take-overs in edit mode
            return CHECK_NAME_IN_USE;
        destroy_connection(p->conn, "resume connection");
        i--;   // the table moved up behind the leaver
    }
    return 0;
}
