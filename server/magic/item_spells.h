// Spells that act on an item the player chooses: enchanting, identifying,
// full identification, recharging, artifact creation and cursing. Each runs
// in two steps. The first records the request in the player record (clearing
// every other pending item request, so that the answer goes to the latest)
// and sends the item prompt; the client's answer reaches the second step,
// which acts on the chosen item.
//
// Item numbers as everywhere in the item commands: 0 to 37 a pack or
// equipment slot, which must hold an object; a negative number minus the
// index of a floor object, which must lie on the player's own grid of his
// own level. A second step refuses any other number without effect (logged),
// and the request stays pending.
#pragma once

#include <cstdint>

struct object_type;
struct player_type;

// Every pending item request of the player cleared (enchanting,
// identification, recharging, artifact creation, telekinesis, cursing).
void clear_item_requests(player_type *p);

// The first steps: each records its request and sends the item prompt; true
// when the prompt went out, false for no such player.
bool enchant_spell(int Ind, int num_hit, int num_dam, int num_ac, int spoil);
bool ident_spell(int Ind);
bool identify_fully(int Ind);
bool recharge(int Ind, int num);
bool create_artifact(int Ind);
bool curse_spell(int Ind);

// The second steps: true when the step acted on the item.
// num_hit, num_dam and num_ac passes of enchanting to-hit, to-dam and armour;
// spoil is the percent chance that a plain item's looks suffer. An item of
// the wrong kind asks again (the request stays).
bool enchant_spell_aux(int Ind, int item, int num_hit, int num_dam, int num_ac, int spoil);
bool ident_spell_aux(int Ind, int item);
// Identifies the item fully and sends its examination screen.
bool identify_fully_item(int Ind, int item);
// Recharges a staff, wand or rod with strength num; a backfire may drain a
// rod or destroy a staff or wand (still true). An item that takes no charge
// asks again.
bool recharge_aux(int Ind, int item, int num);
// Turns a plain single item into a random artifact.
bool create_artifact_aux(int Ind, int item);
// Curses a weapon or armour in the pack or equipment.
bool curse_spell_aux(int Ind, int item);

// Enchanting bits of enchant().
constexpr int ENCH_TOHIT = 1;
constexpr int ENCH_TODAM = 2;
constexpr int ENCH_TOAC = 4;
// The most passes one enchant() call makes: a bonus climbs one step a pass
// and never past 15, so more passes could change nothing.
constexpr int ENCHANT_PASSES_MAX = 1000;

// Makes n passes of raising the bonuses that eflag names. False, with
// nothing changed, for an artifact, an object that refuses enchantment, n 0
// or less, or when no bonus rose.
bool enchant(int Ind, object_type *o_ptr, int n, int eflag);
// The failure threshold out of 1000 of raising a bonus of that value: 0
// below 0, 1000 from 15 up; a third of the table's value when the call makes
// several passes.
int enchant_failure_threshold(int bonus, bool several);

bool is_enchantable_weapon(const object_type *o_ptr);
bool is_enchantable_armour(const object_type *o_ptr);
bool is_rechargeable_item(const object_type *o_ptr);
