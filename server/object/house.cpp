#include "object/house.h"

house_type *houses;
int32_t num_houses;
int32_t house_alloc;

// Placeholder: the house trade is not built; nobody enters a house.
void enter_house(int Ind)
{
    (void)Ind;
}

// Placeholder: emptying a house is not built; its objects and stock stay
// where they are (the house only loses its owner).
void empty_house(house_type *h)
{
    (void)h;
}
