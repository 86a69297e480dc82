#include "cmd/light.h"

void cmd_refill(int Ind, int item)
{
    (void)Ind;
    (void)item;
}
