#include "core/netserver.h"

#include "core/log.h"

// The listeners come with the network module; until then the world runs
// without taking connections, and the log says so.
void open_server_sockets()
{
    server_log("No network in this build: the server takes no connections\n");
}

int setup_net_server()
{
    return 0;
}
