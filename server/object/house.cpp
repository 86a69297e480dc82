#include "object/house.h"

house_type *houses;
int32_t num_houses;
int32_t house_alloc;

// Placeholder: the house trade is not built; nobody enters a house.
void enter_house(int Ind)
{
    (void)Ind;
}

// Placeholder: the house store is not built; no house screen is sent.
void show_house(int Ind)
{
    (void)Ind;
}

// Placeholder: the house store is not built; nothing is put into a house.
void drop_into_home(int Ind, int item, int amount)
{
    (void)Ind;
    (void)item;
    (void)amount;
}

// Placeholder: the house store is not built; nothing is taken from a house.
void take_from_home(int Ind, int index, int amount)
{
    (void)Ind;
    (void)index;
    (void)amount;
}

// Placeholder: the house store is not built; no house grows.
void extend_house(int Ind)
{
    (void)Ind;
}

// Placeholder: emptying a house is not built; its objects and stock stay
// where they are (the house only loses its owner).
void empty_house(house_type *h)
{
    (void)h;
}
