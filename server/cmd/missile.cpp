#include "cmd/missile.h"

// Placeholder: firing is not built; nothing flies.
void cmd_fire(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: throwing is not built; nothing flies.
void cmd_throw(int Ind, int dir, int item)
{
    (void)Ind;
    (void)dir;
    (void)item;
}

// Placeholder: interference by neighbours is not built; no action is spoilt.
bool interfere(int Ind, int chance)
{
    (void)Ind;
    (void)chance;
    return false;
}
