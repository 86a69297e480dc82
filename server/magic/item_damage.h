// What the elements do to carried items: which objects each element harms,
// the loss of harmed objects from the pack and quiver, and the wearing down
// of worn armour and the wielded weapon.
#pragma once

#include <cstdint>

struct object_type;

// The kinds each element harms, whatever protects the object itself.
bool object_kind_burns(const object_type *o_ptr);
bool object_kind_soaks(const object_type *o_ptr);
bool object_kind_corrodes(const object_type *o_ptr);
bool object_kind_conducts(const object_type *o_ptr);
bool object_kind_is_fragile(const object_type *o_ptr);

// True when the element destroys the object: its kind is harmed and no flag
// of the object protects it.
bool acid_destroys_object(const object_type *o_ptr);
bool elec_destroys_object(const object_type *o_ptr);
bool fire_destroys_object(const object_type *o_ptr);
bool set_cold_destroy(const object_type *o_ptr);
bool set_impact_destroy(const object_type *o_ptr);
bool set_water_destroy(const object_type *o_ptr);
bool set_all_destroy(const object_type *o_ptr);

// Each item in the pack and the quiver that `hates` is lost with the percent
// chance; a lost potion shatters at the player's feet (not when soaked).
// Returns the number of items lost; 0 for an index not in play.
int inven_damage(int Ind, bool (*hates)(const object_type *o_ptr), int percent);

// One random piece of worn armour that the type may harm loses a point of
// armour bonus: 1 when one did, else 0.
int equip_damage(int Ind, int typ);

// The wielded weapon that the type may harm loses a point of damage bonus
// (never below -10): 1 when it did, else 0.
int weapon_takes_damage(int Ind, int typ);
