#include "cmd/rumour.h"

// Placeholder: the rumour texts are not built; no rumour is told.
void say_random_rumour(int Ind, bool broadcast)
{
    (void)Ind;
    (void)broadcast;
}
