// Recall: the word-of-recall timer and where it takes the player; the
// "@M" inscription, the blood bond and the revival of ghosts.
#pragma once

struct object_type;

// Starts (value above 0) or cancels the player's recall with its messages;
// true when something changed.
bool set_recall_timer(int Ind, int value);
// The same from an object (a scroll or a rod), whose inscription may choose
// the depth.
bool set_recall(int Ind, int value, const object_type *o_ptr);
// The monster race an "@M" inscription names, when the player has killed
// one; 0 otherwise.
int inscribed_monster_race(int Ind, const object_type *o_ptr);
// The blood-bond scroll.
void form_blood_bond(int Ind, const object_type *o_ptr);
// Brings the ghosts on adjacent grids back to life; true when any came.
bool revive_adjacent_ghosts(int Ind);
