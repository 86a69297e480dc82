#include "core/server_packets.h"

// The packet layer comes with the connection code; until then nothing is sent.
void send_skill_mod(int Ind, int skill)
{
    (void)Ind;
    (void)skill;
}
