#include "world/trap_kits.h"

// Placeholder: trap kits are not built; no kit is set.
void set_trap_kit(int Ind, int item1, int item2)
{
    (void)Ind;
    (void)item1;
    (void)item2;
}
