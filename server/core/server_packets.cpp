#include "core/server_packets.h"

// The packet layer comes with the connection code; until then nothing is sent.
void send_skill_mod(int Ind, int skill)
{
    (void)Ind;
    (void)skill;
}

int send_floor_item(int Ind, uint8_t tval)
{
    (void)Ind;
    (void)tval;
    return 0;
}

int send_store_kick(int Ind)
{
    (void)Ind;
    return 0;
}
