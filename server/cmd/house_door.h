// House doors (only what the world code uses so far).
#pragma once

#include "object/house.h"
#include "world/worldpos.h"

#include <cstddef>
#include <cstdint>

// Index of the house whose door is at (y, x) of the level, -1 for none.
int find_house_at_door(const worldpos *wpos, int y, int x);
// Whether the owner record lets the player through the door.
bool may_use_house_door(int Ind, const house_owner_type *owner);
// The owner's name for the administrators' notice.
void house_owner_name(const house_owner_type *owner, char *buf, size_t n);
// The price of the house as the player is asked to pay it.
int64_t house_price_for_player(int Ind, const house_owner_type *owner);

// The purchase packet's value outside a store: buying the house whose door
// the player faces.
void cmd_buy_house(int Ind, int value);
// The house-door packet: a change to the door of the player's own house.
void cmd_house_door(int Ind, int value, const char *text);
