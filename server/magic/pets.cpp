#include "magic/pets.h"

// Placeholder: pets are not built; no pet is made and the call reports failure.
bool create_pet_by_level(int Ind)
{
    (void)Ind;
    return false;
}

// Placeholder: golems are not built; no golem is made.
void golem_creation(int Ind, int max)
{
    (void)Ind;
    (void)max;
}

// Placeholder: the random element is not built; nothing is projected.
bool cast_random_element(int Ind, int dir, int power)
{
    (void)Ind;
    (void)dir;
    (void)power;
    return false;
}

// Placeholder: healing sanity is not built; no sanity comes back.
bool heal_insanity(int Ind, int val)
{
    (void)Ind;
    (void)val;
    return false;
}
