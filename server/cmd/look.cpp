#include "cmd/look.h"

void cmd_look(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

void cmd_locate(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

void cmd_target(int Ind, int mode)
{
    (void)Ind;
    (void)mode;
}

void cmd_target_friendly(int Ind, int mode)
{
    (void)Ind;
    (void)mode;
}
