#include "cmd/rumour.h"

// The rumour texts come with the commands module.
void say_random_rumour(int Ind, bool broadcast)
{
    (void)Ind;
    (void)broadcast;
}
