#include "core/enter_game.h"

#include "core/connection.h"
#include "core/log.h"

// Characters cannot be loaded or created until the player record and its
// loader exist, so no play packet may claim a character: the client is told
// why and the connection closes.
int32_t enter_game(int32_t ind)
{
    connection_type *c = &connections[ind];
    server_log("Cannot bring %s into the game: characters cannot be loaded yet\n",
               c->char_name ? c->char_name : "");
    destroy_connection(ind, "not login");
    return -1;
}
