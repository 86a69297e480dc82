#include "cmd/house_door.h"

#include <cstdio>

int find_house_at_door(const worldpos *wpos, int y, int x)
{
    for (int i = 0; i < num_houses; i++) {
        const house_type *h = &houses[i];
        if (!(h->wpos == *wpos) || (h->flags & HF_DELETED))
            continue;
        int door_y = h->dy, door_x = h->dx;
        if (!(h->flags & HF_GENERATED)) {
            door_y += h->y;
            door_x += h->x;
        }
        if (door_y == y && door_x == x)
            return i;
    }
    return -1;
}

// Placeholder: the house owner rules are not built; nobody but an administrator passes a house
// door.
bool access_house(int Ind, const house_owner_type *owner)
{
    (void)Ind;
    (void)owner;
    return false;
}

// Placeholder: owner names are not built; the owner's number is shown, and "nobody." is never
// given.
void house_owner_name(const house_owner_type *owner, char *buf, size_t n)
{
    std::snprintf(buf, n, "owner %u", owner ? owner->owner : 0u);
}

// Placeholder: the house trade is not built; the price is shown without the
// charisma factor of the buyer.
long house_price_for_player(int Ind, const house_owner_type *owner)
{
    (void)Ind;
    return owner ? (long)(owner->price / 100) : 0;
}

// Placeholder: the house trade is not built; no house is bought.
void cmd_buy_house(int Ind, int value)
{
    (void)Ind;
    (void)value;
}

// Placeholder: the house door commands are not built; no door changes.
void cmd_house_door(int Ind, int value, const char *text)
{
    (void)Ind;
    (void)value;
    (void)text;
}
