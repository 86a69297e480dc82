#include "core/connection.h"

#include "player/player.h"

// The connection layer comes with its own module; until then no client can
// connect, so there is no connection to check or end.
void alloc_player_table()
{
    NumPlayers = 0;
}

void check_connections()
{
}

void destroy_connection(int ind, const char *reason)
{
    (void)ind;
    (void)reason;
}
