// Lights: refilling the worn lamp or torch by hand and from the pack.
#pragma once

#include <cstdint>

struct object_type;

// A flask of oil or a lamp that is no random artifact.
bool is_lamp_fuel(const object_type *o_ptr);
bool is_torch(const object_type *o_ptr);
// Pours the item (a pack slot, an equipment slot other than the light, or
// minus a floor object on the player's grid) into the worn lamp, at most
// 15000 turns of fuel.
void refuel_lamp(int Ind, int item);
// Combines the item with the worn torch, at most 5000 turns of fuel; an item
// outside the accepted ones does nothing.
void refuel_torch(int Ind, int item);
void cmd_refill(int Ind, int item);
// Refills the worn light from the first plain fuel in the pack; true when it
// did. False when the light's inscription forbids refilling or nothing fits.
bool auto_refuel_light(int Ind);
