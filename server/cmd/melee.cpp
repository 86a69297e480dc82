#include "cmd/melee.h"

void attack_monster(int Ind, int y, int x, int old)
{
    (void)Ind;
    (void)y;
    (void)x;
    (void)old;
}

void attack_player(int Ind, int y, int x, int old)
{
    (void)Ind;
    (void)y;
    (void)x;
    (void)old;
}

void pass_black_breath(int Ind, int other)
{
    (void)Ind;
    (void)other;
}
