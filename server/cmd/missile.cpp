#include "cmd/missile.h"

void cmd_fire(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

void cmd_throw(int Ind, int dir, int item)
{
    (void)Ind;
    (void)dir;
    (void)item;
}
