#include "core/pending_direction.h"

// The waiting commands come with the command layer; until then no command
// waits, so there is nothing to carry out.
void do_pending_direction_command(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}
