#include "object/store.h"

#include "player/player.h"

// The store visit comes with the store module; until then leaving is only
// being in no store.
void leave_store(int Ind, bool with_message)
{
    (void)with_message;
    player_type *p = player_at_index(Ind);
    if (p)
        p->store_num = -1;
}
