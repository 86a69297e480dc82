// Trading in stores and houses: selling in two steps (the quote, then the
// client's confirmation), buying, examining stock, the building command and
// stealing. Every index, slot and amount from a client is checked here.
#pragma once

#include <cstdint>

struct object_type;
struct player_type;

// The quote for amount units of the pack object in slot item.
void sell_to_store(int Ind, int item, int amount);
// The sale the player was quoted for, while his slot still holds the object.
void confirm_store_sale(int Ind);
void buy_from_store(int Ind, int slot, int amount);
void examine_store_item(int Ind, int slot);
// The refusal text for taking the owned object out of a stock or a house,
// or null when the player may take it.
const char *store_taking_refused(const player_type *p, const object_type *o);
// Examining inside a house.
void describe_store_item(int Ind, int slot);
// The building command: v1 is the action's index in the action table, v2
// the item, v3 a spare value, v4 the amount, v5 the gold.
void request_store_action(int Ind, int v1, int v2, int v3, int v4, int32_t v5);
// One attempt to take one unit of stock entry slot without paying.
void steal_from_store(int Ind, int slot);

// The figures of a theft: q and t grow with the value as the thief knows it,
// u is the number the success roll (rand_int(u) <= 10) is drawn from. flags
// are the store type's.
void steal_odds(const player_type *p, const object_type *o, int64_t known_value, int32_t *q,
                int32_t *t, int32_t *u, uint32_t flags);
// The black-list time a caught thief earns.
int32_t steal_penalty(const player_type *p, int64_t known_value, int32_t t);
