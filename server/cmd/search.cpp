#include "cmd/search.h"

void cmd_search(int Ind)
{
    (void)Ind;
}

void cmd_disarm(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

void cmd_toggle_search_mode(int Ind)
{
    (void)Ind;
}
