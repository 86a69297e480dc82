#include "core/connection.h"

#include "core/file_transfer.h"
#include "core/format.h"
#include "core/log.h"
#include "core/login.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/metaserver.h"
#include "core/dispatch.h"
#include "core/protocol.h"
#include "core/sched.h"
#include "core/send_thread.h"
#include "core/sock.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/player_save.h"
#include "player/death.h"
#include "player/hostility.h"
#include "player/player.h"
#include "script/script_calls.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/worldpos.h"
#include "world/towns.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

connection_type *connections = nullptr;
int32_t max_connections = 0;
int32_t connections_in_use = 0;
int32_t playing_connections = 0;
int32_t login_connections = 0;
int32_t player_of_conn_id[MAX_CONN_IDS];
int32_t next_conn_id = 0;
int16_t max_simultaneous_players = 0;

// The terrain of a town sector.

void alloc_player_table()
{
    max_connections = MAX_CONNECTIONS;
    for (int i = 0; i < MAX_PLAYERS; i++)
        set_player_slot(i, nullptr);
}

bool alloc_connections()
{
    if (max_connections <= 0)
        max_connections = MAX_CONNECTIONS;
    if (!connections)
        connections = (connection_type *)std::calloc((size_t)max_connections, sizeof(connection_type));
    return connections != nullptr;
}

// One past the highest slot a connection has held since the slots above it
// were last all free: the per-tick check walks no further. Slots are taken
// lowest first, so on a server of N clients it stays near N.
static int32_t slots_in_use_limit = 0;

void recount_connections()
{
    login_connections = connections_in_use - playing_connections;
}

void set_connection_state(int32_t ind, uint32_t state, int32_t timeout)
{
    connection_type *c = &connections[ind];
    if (c->state == CS_PLAY && state != CS_PLAY)
        playing_connections--;
    else if (c->state != CS_PLAY && state == CS_PLAY)
        playing_connections++;
    c->state = state;
    if (state != CS_FREE && ind + 1 > slots_in_use_limit)
        slots_in_use_limit = ind + 1;
    c->activity_turn = turn;
    c->timeout = timeout;
    recount_connections();
}

int32_t find_connection_by_socket(int32_t fd)
{
    if (!connections || fd < 0)
        return -1;
    for (int32_t i = 0; i < max_connections; i++)
        if (connections[i].state != CS_FREE && connections[i].write_buf.sock == fd)
            return i;
    return -1;
}

int32_t setup_connection(const char *real_name, const char *nick, const char *addr,
                         const char *host, int32_t version, int32_t fd)
{
    int32_t ind = -1;
    for (int32_t i = 0; connections && i < max_connections; i++)
        if (connections[i].state == CS_FREE) {
            ind = i;
            break;
        }
    if (ind == -1) {
        server_log("Full house for %s(%s)@%s\n", real_name, nick, host);
        return -1;
    }

    int32_t port = socket_port(fd);
    if (port == 0) {
        write_plain_logf("Cannot get port from socket");
        remove_input_handler(fd);
        close_socket(fd);
        return -1;
    }
    if (set_non_blocking(fd, 1) == -1) {
        write_plain_logf("Cannot make client socket non-blocking");
        remove_input_handler(fd);
        close_socket(fd);
        return -1;
    }
    if (set_socket_linger(fd) == -1)
        write_plain_logf("Couldn't set SO_LINGER on the socket");
    if (set_receive_buffer(fd, READ_BUF_SIZE + 256) == -1)
        write_plain_logf("Cannot set receive buffer size to %d", READ_BUF_SIZE + 256);
    if (set_send_buffer(fd, WRITE_BUF_SIZE + 256) == -1)
        write_plain_logf("Cannot set send buffer size to %d", WRITE_BUF_SIZE + 256);

    connection_type *c = &connections[ind];
    std::memset(c, 0, sizeof *c);
    bool ok = true;
    ok &= sockbuf_init(&c->read_buf, fd, READ_BUF_SIZE, SOCKBUF_READABLE | SOCKBUF_WRITABLE) == 0;
    ok &= sockbuf_init(&c->write_buf, fd, WRITE_BUF_SIZE, SOCKBUF_WRITABLE) == 0;
    ok &= sockbuf_init(&c->reliable_queue, -1, QUEUE_BUF_SIZE,
                       SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED) == 0;
    ok &= sockbuf_init(&c->command_queue, -1, QUEUE_BUF_SIZE,
                       SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED) == 0;
    c->local_port = port;
    c->real_name = string_duplicate(real_name);
    c->nick = string_duplicate(nick);
    c->addr = string_duplicate(addr);
    c->host = string_duplicate(host);
    c->version = version;
    c->magic = (uint32_t)port + (uint32_t)std::rand() + (uint32_t)fd + (uint32_t)turn;
    c->conn_id = -1;

    connections_in_use++;
    c->state = CS_FREE;
    set_connection_state(ind, CS_VERIFY, TIMEOUT_VERIFY);

    if (!ok) {
        write_plain_logf("Not enough memory for connection");
        destroy_connection(ind, "no memory");
        return -1;
    }
    attach_send_slot(ind, &c->write_buf);

    remove_input_handler(fd);
    forget_pending_contact(fd);
    install_input_handler(connection_input, fd, ind);
    return port;
}

void connection_input(int fd, int32_t ind)
{
    (void)fd;
    if (!connections || ind < 0 || ind >= max_connections)
        return;
    switch (connections[ind].state) {
    case CS_PLAY:
        playing_input(ind);
        break;
    case CS_LOGIN:
        receive_play(ind);
        break;
    case CS_VERIFY:
        receive_verify(ind);
        break;
    case CS_SETUP:
        send_setup_data(ind);
        break;
    case CS_FREE:
        break;
    default:
        destroy_connection(ind, "not input");
        break;
    }
}

// The character of a playing connection, or null.
static player_type *connection_player(const connection_type *c)
{
    if (c->conn_id < 0 || c->conn_id >= MAX_CONN_IDS)
        return nullptr;
    int32_t p = player_of_conn_id[c->conn_id];
    if (p < 1 || p > NumPlayers)
        return nullptr;
    return Players_real[p];
}

// A character away from the towns' safety, on a floor or on wild land above
// level 2, stays in the world for a while when its client vanishes, so that
// pulling the plug is no escape from danger.
static bool on_dangerous_level(const player_type *p)
{
    if (p->wpos.wz != 0)
        return true;
    if (!worldpos_in_world(&p->wpos))
        return false;
    const wild_sector_type *w = &wild_grid[p->wpos.wy][p->wpos.wx];
    return w->terrain != TERRAIN_TOWN && w->level > 2;
}

void connection_lost(int32_t ind)
{
    connection_type *c = &connections[ind];
    int32_t fd = c->write_buf.sock;
    settle_send_slot(ind, &c->write_buf);
    if (fd != -1) {
        remove_input_handler(fd);
        close_socket(fd);
    }
    c->write_buf.sock = -1;
    c->read_buf.sock = -1;
    player_type *p = connection_player(c);
    if (p && on_dangerous_level(p)) {
        script_player_leaves_timeout(NumPlayers, p->id, p->name);
        return;
    }
    destroy_connection(ind, "client quit");
}

// The title of a leaving character in its leave announcement.
static const char *leave_title(const player_type *p)
{
    const char *title = "";
    if (p->total_winner)
        title = "King ";
    if (p->admin_dm)
        title = "Dungeon Master ";
    if (p->admin_wiz)
        title = "Dungeon Wizard ";
    return title;
}

// The character of the connection leaves the world: he is saved, the others
// hear of it, and he is taken out of the player table (his grid cleared, the
// table kept dense).
static void character_leaves(connection_type *c)
{
    int32_t pi = player_of_conn_id[c->conn_id];
    c->conn_id = -1;
    if (pi < 1 || pi > NumPlayers || !Players_real[pi])
        return;
    player_type *p = Players_real[pi];

    // A death dealt but not yet carried out (he left between the blow and
    // the tick) is carried out now: leaving neither escapes it nor turns a
    // ghost-to-be into a lost character. He has no connection to close.
    if (p->death && !death_being_carried_out()) {
        p->conn = -1;
        kill_player(pi);
        if (player_at_index(pi) != p) {
            enforce_final_boss_rule();
            report_to_metaserver(REPORT_UPDATE);
            return;
        }
    }

    // A blood bond ends with the leave, and the duel's hostility with it.
    if (p->blood_bond) {
        int w = 0;
        for (int i = 1; i <= NumPlayers && !w; i++)
            if (i != pi && Players_real[i] && Players_real[i]->id == p->blood_bond)
                w = i;
        if (w) {
            player_type *q = Players_real[w];
            drop_hostility(pi, q->name);
            drop_hostility(w, p->name);
            q->blood_bond = 0;
        }
        p->blood_bond = 0;
    }

    // The file is written by the save writer; a login of the character
    // waits for it (load_player), so he comes back as he left.
    if (!queue_player_save(pi))
        server_log("Character %s could not be saved at leave\n", p->name);

    // A dying character's end was told already, in the words of his death.
    if (p->alive && !p->death) {
        char text[160];
        format_to_buffer(text, sizeof text, "\xffU%s%s has left the game.", leave_title(p),
                         p->name);
        bool secret = is_hidden_dm(p);
        for (int i = 1; i <= NumPlayers; i++) {
            if (i == pi || !Players_real[i])
                continue;
            if (secret && !Players_real[i]->admin_wiz && !Players_real[i]->admin_dm)
                continue;
            msg_print(i, text);
        }
    }

    remove_player_from_table(pi);

    enforce_final_boss_rule();
    report_to_metaserver(REPORT_UPDATE);
}

int destroy_connection(int32_t ind, const char *reason)
{
    if (!connections || ind < 0 || ind >= max_connections)
        return 0;
    connection_type *c = &connections[ind];
    drop_connection_transfers(ind);
    if (c->state == CS_FREE) {
        write_plain_logf("Cannot destroy empty connection (\"%s\")", reason);
        return 0;
    }

    script_player_leaves(NumPlayers, c->conn_id, c->char_name ? c->char_name : "");

    int32_t fd = c->write_buf.sock;
    // What the send thread holds goes out before the quit packet.
    settle_send_slot(ind, &c->write_buf);
    if (fd != -1) {
        remove_input_handler(fd);
        // The quit packet goes straight to the socket, past the queues: the
        // type, the reason cut to 77 characters with its NUL, end of frame.
        uint8_t quit[80];
        size_t n = std::strlen(reason);
        if (n > 77)
            n = 77;
        quit[0] = PKT_QUIT;
        std::memcpy(quit + 1, reason, n);
        quit[1 + n] = 0;
        quit[2 + n] = PKT_END;
        int32_t len = (int32_t)(n + 3);
        int32_t sent;
        if (c->write_buf.io && c->write_buf.io->send)
            sent = c->write_buf.io->send(c->write_buf.io->context, fd, quit, len);
        else
            sent = socket_send(fd, quit, len);
        if (sent != len)
            take_socket_error(fd);
    }

    server_log("%s: Goodbye %s(%s)=%s@%s (\"%s\")\n", log_timestamp(),
               c->char_name ? c->char_name : "", c->nick ? c->nick : "",
               c->real_name ? c->real_name : "", c->host ? c->host : "", reason);

    connections_in_use--;
    if (c->state == CS_PLAY)
        playing_connections--;
    c->state = CS_FREE;
    recount_connections();
    if (slots_in_use_limit > max_connections)
        slots_in_use_limit = max_connections;
    while (slots_in_use_limit > 0 && connections[slots_in_use_limit - 1].state == CS_FREE)
        slots_in_use_limit--;

    if (c->conn_id != -1)
        character_leaves(c);

    script_player_has_left(NumPlayers, c->conn_id, c->char_name ? c->char_name : "");
    if (NumPlayers == 0)
        script_last_player_has_left(c->conn_id, c->char_name ? c->char_name : "");

    string_release(c->real_name);
    string_release(c->nick);
    string_release(c->addr);
    string_release(c->host);
    string_release(c->char_name);
    if (c->pass) {
        // The password leaves no copy behind in freed memory.
        std::memset(c->pass, 0, std::strlen(c->pass));
        string_release(c->pass);
    }
    sockbuf_cleanup(&c->read_buf);
    sockbuf_cleanup(&c->write_buf);
    sockbuf_cleanup(&c->reliable_queue);
    sockbuf_cleanup(&c->command_queue);
    std::memset(c, 0, sizeof *c);
    c->write_buf.sock = -1;
    c->read_buf.sock = -1;
    if (fd != -1)
        close_socket(fd);
    return 1;
}

int32_t check_connections()
{
    check_pending_contacts();
    if (!connections)
        return login_connections;

    static bool *remembered = nullptr;
    if (!remembered)
        remembered = (bool *)std::calloc((size_t)max_connections, sizeof(bool));

    int32_t limit = slots_in_use_limit < max_connections ? slots_in_use_limit : max_connections;
    for (int32_t i = 0; i < limit; i++) {
        connection_type *c = &connections[i];
        if (remembered)
            remembered[i] = false;
        if (c->state == CS_FREE)
            continue;
        int64_t limit = (int64_t)c->activity_turn + (int64_t)c->timeout * cfg.fps;
        if (limit < turn) {
            char reason[128];
            if (c->state == CS_PLAY)
                format_to_buffer(reason, sizeof reason, "%s mysteriously disappeared!",
                                 c->nick ? c->nick : "");
            else
                format_to_buffer(reason, sizeof reason, "timeout %02x", (unsigned)c->state);
            // The leave saves the connection's own character, if it has one;
            // nothing else needs saving because one client went quiet.
            destroy_connection(i, reason);
            continue;
        }
        if (c->conn_id == -1) {
            if (remembered)
                remembered[i] = true;
            if (c->state == CS_SETUP)
                send_setup_data(i);
        }
    }
    for (int32_t i = 0; remembered && i < limit; i++) {
        connection_type *c = &connections[i];
        if (!remembered[i] || !(c->state & (CS_SETUP | CS_LOGIN | CS_PLAY)))
            continue;
        if (c->reliable_queue.len > 0)
            flush_reliable(i);
    }
    return login_connections;
}
