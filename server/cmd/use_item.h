// Using items: potions, scrolls, food, staffs, wands, rods, activations,
// fountains, bottles and making ammunition.
#pragma once

#include <cstdint>

struct object_type;

void cmd_quaff(int Ind, int item);
void cmd_read_scroll(int Ind, int item);
void cmd_eat(int Ind, int item);
void cmd_use_staff(int Ind, int item);
void cmd_aim_wand(int Ind, int item, int dir);
void cmd_zap_rod(int Ind, int item);
void cmd_zap_rod_aimed(int Ind, int dir);
void cmd_activate(int Ind, int item);
void cmd_activate_aimed(int Ind, int dir);
void cmd_drink_fountain(int Ind);
void cmd_fill_bottle(int Ind);
// The monster race of a fountain's guard at a depth, drawn among the
// races of its band (numbers of the monster file).
int fountain_guard_race(int depth);
void cmd_make_ammo(int Ind);

// The effect of drinking one potion kind; true when the player noticed it.
// pval is the potion's nourishment (the cure-all keeps it in mind).
bool apply_potion_effect(int Ind, int tval, int sval, int32_t pval);

// One of nine short boosts, each lasting d + 1d(d) turns.
void random_boost_effect(int Ind, int d);

// Ends every temporary magical effect on the player and a pending recall;
// true when anything changed.
bool dispel_timed_effects(int Ind);

// The common frame of the item commands.

// The object an item number names for a command: a pack or equipment slot
// 0 .. 37 that holds an object, or minus the index of a live floor object
// on the player's own grid. Anything else is refused (told and logged) and
// gives null.
object_type *find_use_item(int Ind, int item);
// The anti-magic refusals of the devices, told to the player: true when the
// use is refused (no energy is spent then).
bool anti_magic_refuses(int Ind);
// The device skill the roll starts from: skill_dev, halved while confused.
int device_skill(int Ind);
// The device roll against a chance already computed: true when the use
// works. A chance of 2 or less first needs a lucky draw.
bool device_roll_succeeds(int chance);
// After a use: the pack is tidied, the kind marked tried, and when the
// effect was noticed and the kind new to him, learnt for a little
// experience; the item lists are resent.
void learn_item_use(int Ind, const object_type *o_ptr, bool noticed);
// One of the item used up: a floor object loses one and goes at zero; a
// pack item loses one, the player is told what is left and an emptied slot
// goes unless keep_empty_slot is set.
void use_up_item(int Ind, int item, bool keep_empty_slot);
// Stores the item number in the pending mark and asks for a direction (or
// answers with the target at once).
void begin_aimed_use(int Ind, int16_t *mark, int item);

// The curses of the curse scrolls: true when a worn item was cursed.
bool curse_worn_armour(int Ind);
bool curse_wielded_weapon(int Ind);
