/*
 * Brings the server's networking up and keeps the sockets and tables it runs on. One entry point
 * fills the packet handler table and the setup data, allocates the connection table and starts the
 * send thread and the metaserver reporter. The other binds the game port, hands each listener to
 * the scheduler as an input handler and then tries the world server. The world connect can also be
 * asked for by a player later, and the global world socket tells whether a link exists. Trouble
 * with the game socket's buffer or port ends the program, while a missing console, status or world
 * socket is only logged.
 */
#include "core/net_server.h"

#include "core/client_packets.h"

#include "core/connection.h"
#include "core/console.h"
#include "core/files.h"
#include "core/log.h"
#include "core/login.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/metaserver.h"
#include "core/protocol.h"
#include "core/sched.h"
#include "core/send_thread.h"
#include "core/sock.h"
#include "core/status_port.h"
#include "core/world_link.h"
#include "data/config.h"
#include "data/paths.h"
#include "player/player.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

int32_t contact_socket = -1;
sockbuf_type contact_buffer;
int32_t console_socket = -1;
int32_t status_socket = -1;
int32_t world_socket = -1;
setup_info_type setup_info;
packet_handler_type playing_handlers[256];

// Seconds the start-up waits for the game port before it gives up; the server
// cannot run without it, but it must not wait for ever either.
int32_t game_port_retry_limit = 3600;

// Bursts of clients connecting together must not overflow the listener's
// queue of connections not yet accepted.
static const int GAME_LISTEN_BACKLOG = 256;

// The result is -1 both when the limit cannot be read and when it is unlimited, so a caller cannot
// tell these apart.
long raise_descriptor_limit()
{
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0) {
        server_log("Cannot read the descriptor limit: %s\n", std::strerror(errno));
        return -1;
    }
    // Only the soft limit moves. With soft 1024 and hard 4096 it becomes 4096; with both at 1024
    // nothing can be raised, and 1024 is below the 1,082 wanted, so the shortfall is logged.
    if (rl.rlim_cur != RLIM_INFINITY && (rl.rlim_max == RLIM_INFINITY || rl.rlim_cur < rl.rlim_max)) {
        struct rlimit want = rl;
        want.rlim_cur = rl.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &want) == 0)
            rl = want;
    }
    if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < (rlim_t)WANTED_DESCRIPTORS)
        server_log("Descriptor limit %ld is too low for %d connections (%d wanted)\n",
                   (long)rl.rlim_cur, (int)MAX_CONNECTIONS, (int)WANTED_DESCRIPTORS);
    return rl.rlim_cur == RLIM_INFINITY ? -1 : (long)rl.rlim_cur;
}

void open_server_sockets()
{
    char line[128];
    std::snprintf(line, sizeof line, "Create TCP socket on port %d...", (int)cfg.game_port);
    write_plain_log(line);

    raise_descriptor_limit();

    int32_t fd = -1;
    for (int32_t tries = 0;; tries++) {
        fd = open_listen_socket(cfg.game_port);
        if (fd >= 0)
            break;
        // The check comes before the sleep, so a limit of 3600 means 3,600 tries with 3,599 pauses
        // of a second between them, and a limit of 1 or less still makes one try.
        if (tries + 1 >= game_port_retry_limit) {
            server_log("Gave up on the game port %d after %d tries\n", (int)cfg.game_port,
                       (int)(tries + 1));
            quit_program("Couldn't create the game socket");
        }
        sleep(1);
    }
    contact_socket = fd;
    listen(contact_socket, GAME_LISTEN_BACKLOG);

    write_plain_log("Set Non-Blocking...");
    if (set_non_blocking(contact_socket, 1) == -1)
        write_plain_log("Can't make contact socket non-blocking");
    if (set_close_on_exec(contact_socket, 1) == -1)
        write_plain_log("Can't make contact socket close-on-exec");
    if (set_no_delay(contact_socket, 1) == -1)
        write_plain_log("Can't set TCP_NODELAY on the socket");
    if (set_socket_linger(contact_socket) == -1)
        write_plain_log("Couldn't set SO_LINGER on the socket");

    if (sockbuf_init(&contact_buffer, contact_socket, CONTACT_BUFFER_SIZE,
                     SOCKBUF_READABLE | SOCKBUF_WRITABLE) == -1)
        quit_program("No memory for contact buffer");

    // The game port is served from here on. The early returns below therefore leave players able
    // to connect, but each one also skips the steps after it, the world link included.
    install_input_handler(contact_request, contact_socket, 0);
    reserve_spare_descriptor();

    console_socket = open_listen_socket(cfg.console_port);
    if (console_socket == -1) {
        server_log("Couldn't create console socket\n");
        return;
    }
    if (set_socket_linger(console_socket) == -1)
        write_plain_log("Couldn't set SO_LINGER on the console socket");
    if (!console_buffer_init(console_socket))
        return;
    install_input_handler(console_request, console_socket, 0);

    status_socket = open_listen_socket(cfg.gw_port);
    if (status_socket == -1) {
        server_log("Couldn't create server gateway port\n");
        return;
    }
    install_input_handler(gateway_status_request, status_socket, 0);

    world_server_connect(-1);
}

void world_server_connect(int Ind)
{
    // A second connect would overwrite the descriptor of the live link, so -1 must be back in
    // world_socket before a new one is tried.
    if (world_socket != -1) {
        if (Ind > 0)
            msg_print(Ind, "\xffoAlready connected to the world server");
        return;
    }
    // The connect and its lookup are bounded by the socket library's time-outs,
    // so the game loop stalls for a few seconds at most.
    block_timer_signal();
    world_socket = connect_tcp(cfg.wserver, WORLD_SERVER_PORT);
    // A failure leaves world_socket at -1, so a later call may try again. At start-up Ind is -1
    // and only the log hears of it.
    if (world_socket == -1) {
        server_log("Unable to connect to world server %d %d\n", errno, (int)socket_error);
        if (Ind > 0)
            msg_print(Ind, "\xffrFailed to connect to the world server");
    } else {
        install_input_handler(world_input, world_socket, 0);
        if (Ind > 0)
            msg_print(Ind, "\xffgSuccessfully connected to the world server");
    }
    unblock_timer_signal();
}

void setup_playing_handlers()
{
    // Every one of the 256 type bytes gets a handler first, so no lookup meets a null entry; the
    // known types then replace theirs.
    for (int i = 0; i < 256; i++)
        playing_handlers[i] = receive_unknown;
    playing_handlers[PKT_VERIFY] = receive_discard;
    playing_handlers[PKT_PLAY] = receive_play;
    playing_handlers[PKT_QUIT] = receive_quit;
    playing_handlers[PKT_ACK] = receive_ack;
    install_client_packet_handlers(playing_handlers);
}

void build_setup_info()
{
    // Zeroing first matters for the news: short lines, missing lines and a missing file all leave
    // zero bytes, while motd_len stays at 2,760.
    std::memset(&setup_info, 0, sizeof setup_info);
    setup_info.motd_len = NEWS_SIZE;
    setup_info.setup_size = SETUP_BASE_SIZE;
    setup_info.fps = cfg.fps;

    char path[MAX_PATH_LEN];
    join_path(path, sizeof path, lib_dir_text ? lib_dir_text : "", "news.txt");
    if (FILE *fp = open_stream(path, "r")) {
        char line[1024];
        for (int i = 0; i < NEWS_LINES; i++) {
            if (read_text_line(fp, line, sizeof line, true) != 0)
                break;
            size_t n = std::strlen(line);
            std::memcpy(&setup_info.motd[i * NEWS_LINE_LEN], line,
                        n < (size_t)NEWS_LINE_LEN ? n : (size_t)NEWS_LINE_LEN);
        }
        close_stream(fp);
    }

    int races = 0;
    // At most 16 races and 13 classes go to the client; a null title ends
    // each table before that.
    while (races < 16 && races <= MAX_RACE && race_table[races].title) {
        // The size must grow by exactly what an entry takes on the wire: a title of 5 characters
        // adds 16 bytes here, and 12 in the class loop.
        setup_info.setup_size += (int32_t)std::strlen(race_table[races].title) + 11;
        races++;
    }
    int classes = 0;
    while (classes < 13 && classes <= MAX_CLASS && class_table[classes].title) {
        setup_info.setup_size += (int32_t)std::strlen(class_table[classes].title) + 7;
        classes++;
    }
    setup_info.max_race = (uint8_t)races;
    setup_info.max_class = (uint8_t)classes;
}

int setup_net_server()
{
    setup_playing_handlers();
    build_setup_info();

    if (!alloc_connections())
        quit_program("Cannot allocate memory for connections");
    start_send_thread();

    // The report goes first: when it is sent, it also sets SIGUSR1 to ignored, which the reporter
    // inherits through fork and exec, and the file is in place before the reporter starts.
    report_to_metaserver(REPORT_START);
    start_meta_client();

    if (version_text) {
        server_log("%s", version_text);
        server_log("\n");
    }
    server_log("Server is running version %04x\n", 0x4403);
    server_log("Current time is %s\n", log_timestamp());

    cfg.runtime = std::time(nullptr);
    return 0;
}
