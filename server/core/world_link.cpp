#include "core/world_link.h"

#include "core/log.h"
#include "core/net_server.h"
#include "core/sched.h"
#include "core/sock.h"

// The world-server protocol is not spoken yet: its input ends the link, so a
// peer that talks is never left unread.
void world_input(int fd, int32_t data)
{
    (void)data;
    server_log("World server link closed: its protocol is not served yet\n");
    remove_input_handler(fd);
    close_socket(fd);
    if (world_socket == fd)
        world_socket = -1;
}

// Nothing reaches the world server until its protocol is spoken: the news
// is not sent, and the callers learn so.
bool world_announce_player(int Ind, int joined, int quiet)
{
    (void)Ind, (void)joined, (void)quiet;
    return false;
}

// No message is spoken to the world server yet: without the protocol there is
// no linked server to reach.
void world_send_message(const char *text)
{
    (void)text;
}
