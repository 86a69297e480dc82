#include "core/packets_out.h"

// No packet can go out until the connection layer exists.
int send_beep(int Ind)
{
    (void)Ind;
    return 0;
}
