#include "object/store_trade.h"

void sell_to_store(int Ind, int item, int amount)
{
    (void)Ind;
    (void)item;
    (void)amount;
}

void confirm_store_sale(int Ind)
{
    (void)Ind;
}

void buy_from_store(int Ind, int slot, int amount)
{
    (void)Ind;
    (void)slot;
    (void)amount;
}

void examine_store_item(int Ind, int slot)
{
    (void)Ind;
    (void)slot;
}

void request_store_action(int Ind, int v1, int v2, int v3, int v4, int32_t v5)
{
    (void)Ind;
    (void)v1;
    (void)v2;
    (void)v3;
    (void)v4;
    (void)v5;
}
