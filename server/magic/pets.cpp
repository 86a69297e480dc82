#include "magic/pets.h"

// Placeholder: sanity healing is not built; nothing comes back.
bool heal_insanity(int Ind, int val)
{
    (void)Ind;
    (void)val;
    return false;
}
