#include "cmd/walk.h"

void cmd_walk(int Ind, int dir, int pickup)
{
    (void)Ind;
    (void)dir;
    (void)pickup;
}

int cmd_run(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
    return 1;
}

void cmd_go_up(int Ind)
{
    (void)Ind;
}

void cmd_go_down(int Ind)
{
    (void)Ind;
}

void cmd_pickup(int Ind, int pickup)
{
    (void)Ind;
    (void)pickup;
}
