#include "cmd/tunnel.h"

void cmd_tunnel(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}
