#include "player/id_table.h"

const char *player_id_name(int32_t id)
{
    (void)id;
    return nullptr;
}
