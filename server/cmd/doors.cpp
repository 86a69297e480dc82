#include "cmd/doors.h"

// Placeholder: opening doors is not built; nothing opens and no repeat starts.
void cmd_open(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: closing doors is not built; nothing closes and no repeat starts.
void cmd_close(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: bashing doors is not built; nothing breaks and no repeat starts.
void cmd_bash(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: spiking doors is not built; no door is spiked.
void cmd_spike(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}
