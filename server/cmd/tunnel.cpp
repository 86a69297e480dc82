#include "cmd/tunnel.h"

// Placeholder: tunnelling is not built; no grid is dug and no repeat starts.
void cmd_tunnel(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}
