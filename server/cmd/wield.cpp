#include "cmd/wield.h"

// The wear rules come with the wield command; until then nothing worn is
// forbidden, so nothing is taken off.
void remove_forbidden_equipment(int Ind)
{
    (void)Ind;
}
