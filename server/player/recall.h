// Recall, telekinesis and the blood bond: the word-of-recall timer and where
// it takes the player, sending a carried object to another player, the duel
// pact, the scroll of life, and breaking every anchor while a level is
// cleared. The object's inscription names the destination or the partner.
#pragma once

#include "world/worldpos.h"

#include <cstdint>

struct object_type;

// Asks the client to choose an item; always 1.
int request_item_choice(int Ind);

// Sets recall_pos from the object's inscription ("@RW<x>,<y>", "@RY<y>",
// "@RT" the home town, "@R<depth>"); without one, the deepest level of the
// sector. Sectors outside 0..63 are ignored.
void set_recall_depth(int Ind, const object_type *o_ptr);

// Starts (value above 0) or cancels the player's recall with its messages;
// true when the recall started or ended.
bool set_recall_timer(int Ind, int value);

// The recall item's use: with no recall running the destination is taken
// from the object (may be null) and the countdown starts with value; a
// running recall is cancelled. True when something changed.
bool set_recall(int Ind, int value, const object_type *o_ptr);

// Remembers the pack object (slot 0 to 22) whose inscription names the
// receiver and asks for the object to send; false for a slot outside the pack.
bool request_telekinesis_item(int Ind, int slot);

// Sends the pack object in slot to the player named ("@P<name>") by the
// remembered telekinesis object; each refusal is told to the sender.
void telekinesis_aux(int Ind, int slot);

// The player named by the "@P" of the object's inscription: his index, or 0
// after telling the player why not.
int inscribed_target_player(int Ind, const object_type *o_ptr);

// The race given by "@M<number>": one that exists and that the player has
// killed; 0 (told) otherwise.
int inscribed_monster_race(int Ind, const object_type *o_ptr);

// The blood-bond scroll: a duel pact with the player the inscription names.
void form_blood_bond(int Ind, const object_type *o_ptr);

// The scroll of life: revives the ghosts on the nine grids around and under
// the player. True when one was revived.
bool revive_adjacent_ghosts(int Ind);

// Every anchor in play breaks, everybody on the level is moved off it and
// its player count becomes 0, so that it can be freed.
void break_anchors_and_clear_level(const worldpos *wpos);
