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
