#include "core/world_link.h"

#include "core/log.h"
#include "core/net_server.h"
#include "core/sched.h"
#include "core/sock.h"

// Placeholder: the world-server protocol is not built; its input ends the link, so a peer that
// talks is never left unread.
void world_input(int fd, int32_t data)
{
    (void)data;
    server_log("World server link closed: its protocol is not served yet\n");
    remove_input_handler(fd);
    close_socket(fd);
    if (world_socket == fd)
        world_socket = -1;
}

// Placeholder: the world-server protocol is not built; the news is not sent, and the callers learn
// so.
bool world_announce_player(int Ind, int joined, int quiet)
{
    (void)Ind, (void)joined, (void)quiet;
    return false;
}

// Placeholder: the world-server protocol is not built; no message reaches a linked server.
void world_send_message(const char *text)
{
    (void)text;
}

// Placeholder: the world server's player list is not kept yet; no remote player is known.
const remote_player_type *find_remote_player(const char *name, int16_t server)
{
    (void)name;
    (void)server;
    return nullptr;
}
