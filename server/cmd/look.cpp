#include "cmd/look.h"

// Placeholder: looking is not built; nothing is looked at.
void cmd_look(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: locating the map is not built; the panel does not move.
void cmd_locate(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: targeting is not built; no target is chosen.
void cmd_target(int Ind, int mode)
{
    (void)Ind;
    (void)mode;
}

// Placeholder: friendly targeting is not built; no target is chosen.
void cmd_target_friendly(int Ind, int mode)
{
    (void)Ind;
    (void)mode;
}
