#include "cmd/wield.h"

// Placeholder: the wear rules are not built; nothing worn is forbidden, so nothing is taken off.
void remove_forbidden_equipment(int Ind)
{
    (void)Ind;
}
