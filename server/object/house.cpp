#include "object/house.h"

house_type *houses;
int32_t num_houses;
int32_t house_alloc;

void enter_house(int Ind)
{
    (void)Ind;
}
