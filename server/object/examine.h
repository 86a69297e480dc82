// Examination texts: what an object does, written line by line into the
// player's examine file and shown as a text screen, and the text of an
// object's activation.
#pragma once

#include <cstdio>

struct object_type;
struct player_type;

// The activation of the object as a phrase ("illumination every 10+d10
// turns"), or null when it cannot be activated or no text applies.
const char *describe_activation(const object_type *o_ptr);

// The player's information file, emptied and opened for writing: the
// server's own file at the path in infofile, or a new one (its name stored
// there) when that is gone. Never a link, never a file of another user; null
// when none can be opened.
FILE *open_info_file(player_type *p);

// Writes everything the object does into the player's examine file and sends
// it as a text screen. False when the file could not be written or read back
// (nothing is sent then). The player's weapon, bonuses and message state are
// the same afterwards.
bool examine_object(int Ind, const object_type *o_ptr);

// One line of average melee damage per turn for the multiplier, and a second
// for m2 when it is not 0.
void print_damage_line(int Ind, FILE *fff, const object_type *o_ptr, int m, int m2,
                       const char *name, const char *name2);
// The same for a missile shot from the player's launcher.
void print_missile_damage_line(int Ind, FILE *fff, const object_type *o_ptr, int m, int m2,
                               const char *name, const char *name2);
