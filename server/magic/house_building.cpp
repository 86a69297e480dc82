#include "magic/house_building.h"

// Placeholder: building a house by walking is not built; no build starts.
void house_creation(int Ind, bool floor, bool jail)
{
    (void)Ind;
    (void)floor;
    (void)jail;
}
