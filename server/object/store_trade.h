// Trading in stores and houses.
#pragma once

#include <cstdint>

void sell_to_store(int Ind, int item, int amount);
void confirm_store_sale(int Ind);
void buy_from_store(int Ind, int slot, int amount);
void examine_store_item(int Ind, int slot);
void request_store_action(int Ind, int v1, int v2, int v3, int v4, int32_t v5);
