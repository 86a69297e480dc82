#include "cmd/light.h"

// Placeholder: refilling lights is not built; nothing is refilled.
void cmd_refill(int Ind, int item)
{
    (void)Ind;
    (void)item;
}
