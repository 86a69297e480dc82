#include "world/trap_kits.h"

void set_trap_kit(int Ind, int item1, int item2)
{
    (void)Ind;
    (void)item1;
    (void)item2;
}
