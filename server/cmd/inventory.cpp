#include "cmd/inventory.h"

// Placeholder: dropping is not built; no object leaves the pack.
void cmd_drop(int Ind, int item, int amount)
{
    (void)Ind;
    (void)item;
    (void)amount;
}

// Placeholder: destroying is not built; no object is destroyed.
void cmd_destroy(int Ind, int item, int amount)
{
    (void)Ind;
    (void)item;
    (void)amount;
}

// Placeholder: taking off is not built; nothing worn moves.
void cmd_take_off(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: wielding is not built; nothing is put on.
void cmd_wield(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: inscribing is not built; no inscription changes.
void cmd_inscribe(int Ind, int item, const char *inscription)
{
    (void)Ind;
    (void)item;
    (void)inscription;
}

// Placeholder: removing inscriptions is not built; no inscription changes.
void cmd_uninscribe(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

// Placeholder: dropping gold is not built; no gold is dropped.
void cmd_drop_gold(int Ind, int32_t amount)
{
    (void)Ind;
    (void)amount;
}

// Placeholder: stealing is not built; nothing is stolen.
void cmd_steal(int Ind, int dir)
{
    (void)Ind;
    (void)dir;
}

// Placeholder: observing an item is not built; nothing is described.
void cmd_observe(int Ind, int item)
{
    (void)Ind;
    (void)item;
}

bool skip_inscription_check = false;

// Placeholder: taking off is not built; the item stays worn.
void take_off_item(int Ind, int slot, int amount)
{
    (void)Ind;
    (void)slot;
    (void)amount;
    skip_inscription_check = false;
}

// Placeholder: dropping is not built; the item stays where it is.
void drop_item(int Ind, int slot, int amount)
{
    (void)Ind;
    (void)slot;
    (void)amount;
    skip_inscription_check = false;
}
