#include "core/client_packets.h"

// Commands are queued only once connections exist; until then there is nothing to drop.
void clear_queued_commands(int Ind)
{
    (void)Ind;
}
