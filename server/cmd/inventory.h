// The inventory commands: taking off, wielding, dropping, destroying,
// observing and inscribing objects, dropping gold and stealing, and the rule
// of which equipment slots the player's current shape may use.
#pragma once

#include <cstdint>

// While set, the next take_off_item or drop_item skips the inscription test;
// that call clears it.
extern bool skip_inscription_check;

// Moves up to amount objects of equipment slot 24 .. 37 into the pack; when
// the pack refuses them they fall at the player's feet, and when they cannot
// be placed there either they stay worn. Nothing for amount 0 or less.
void take_off_item(int Ind, int slot, int amount);
// Drops up to amount objects of a pack or equipment slot at the player's
// feet; the slot keeps them when nothing could be placed.
void drop_item(int Ind, int slot, int amount);
// Whether the player may use equipment slot 24 .. 37 in his current shape.
bool form_can_use_slot(int Ind, int slot);
// The first pack slot whose object has that tval and that the player may
// use, written to *slot; false when there is none.
bool find_pack_item_of_kind(int Ind, int tval, int *slot);
// Takes off what the character may no longer wear after a bonus pass.
void remove_forbidden_equipment(int Ind);

// item: a pack slot 0 .. 22, an equipment slot 24 .. 37 where a command
// takes equipment, or minus a floor object on the player's own grid where it
// takes the floor. Anything else is refused without effect or energy.
void cmd_drop(int Ind, int item, int amount);
void cmd_destroy(int Ind, int item, int amount);
void cmd_take_off(int Ind, int item);
void cmd_wield(int Ind, int item);
void cmd_inscribe(int Ind, int item, const char *inscription);
void cmd_uninscribe(int Ind, int item);
void cmd_drop_gold(int Ind, int32_t amount);
void cmd_steal(int Ind, int dir);
void cmd_observe(int Ind, int item);
