#include "world/traps.h"

// Trap placement comes with the trap module; until then no trap is laid.
void place_random_trap(const worldpos *wpos, int y, int x)
{
    (void)wpos; (void)y; (void)x;
}
