#include "object/store_trade.h"

// Placeholder: the store trade is not built; nothing is sold.
void sell_to_store(int Ind, int item, int amount)
{
    (void)Ind;
    (void)item;
    (void)amount;
}

// Placeholder: the store trade is not built; no sale is confirmed.
void confirm_store_sale(int Ind)
{
    (void)Ind;
}

// Placeholder: the store trade is not built; nothing is bought.
void buy_from_store(int Ind, int slot, int amount)
{
    (void)Ind;
    (void)slot;
    (void)amount;
}

// Placeholder: the store trade is not built; nothing is examined.
void examine_store_item(int Ind, int slot)
{
    (void)Ind;
    (void)slot;
}

// Placeholder: the building services are not built; no action is carried out.
void request_store_action(int Ind, int v1, int v2, int v3, int v4, int32_t v5)
{
    (void)Ind;
    (void)v1;
    (void)v2;
    (void)v3;
    (void)v4;
    (void)v5;
}
