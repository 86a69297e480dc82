#include "cmd/melee.h"

// Placeholder: melee is not built; walking into a monster strikes no blow.
void attack_monster(int Ind, int y, int x, int old)
{
    (void)Ind;
    (void)y;
    (void)x;
    (void)old;
}

// Placeholder: melee is not built; walking into a hostile player strikes no blow.
void attack_player(int Ind, int y, int x, int old)
{
    (void)Ind;
    (void)y;
    (void)x;
    (void)old;
}

// Placeholder: passing the black breath by touch is not built; nothing passes.
void pass_black_breath(int Ind, int other)
{
    (void)Ind;
    (void)other;
}

// Placeholder: the Black Breath is not built; nobody catches it.
void infect_black_breath(int Ind)
{
    (void)Ind;
}
