#include "player/hostility.h"

// Placeholder: the hostility rules are not built; the wish stays as it is.
void toggle_pkill(int Ind, int delay)
{
    (void)Ind;
    (void)delay;
}

void free_hostile_list(hostile_type **head)
{
    // A list longer than any table of ids can only be a damaged one.
    for (int guard = 0; *head && guard < 1 << 20; guard++) {
        hostile_type *next = (*head)->next;
        delete *head;
        *head = next;
    }
}

// Placeholder: declaring hostility is not built; nobody is hostile, so no player can be picked as
// an enemy target.
bool is_hostile_to(int Ind, int other)
{
    (void)Ind;
    (void)other;
    return false;
}
