// Object names: every text that shows an object to a player, built from the
// record, its kind, egos and artifact, and what that player knows of it; the
// merged flag words of an object; the list letters and colours.
#pragma once

#include "object/object.h"

#include <cstdint>

// Name buffers hold this many characters with the terminating zero.
constexpr int OBJECT_NAME_LEN = 160;

// Bits of describe_object's mode besides the detail level (bits 0 to 2).
constexpr int ODESC_SHORT = 0x08;
constexpr int ODESC_HIDE_OWNER = 0x10;
constexpr int ODESC_NO_PVAL = 0x20;

// Writes at most OBJECT_NAME_LEN characters with the zero. Ind 0 is nobody:
// everything counts as aware and known.
void describe_object(int Ind, char *buf, const object_type *o_ptr, int pref, int mode);
// As describe_object, as if the player were aware of the kind and the object
// identified; both marks are put back afterwards (with Ind 0 the object keeps
// IDENT_KNOWN).
void describe_object_known(int Ind, char *buf, object_type *o_ptr, int pref, int mode);
// The name of true artifact a_idx (a listed one) as a known object of its
// kind reads to the player at Ind (0: nobody); "Unknown Artifact", and false,
// when no kind is left for it. Writes at most OBJECT_NAME_LEN characters with
// the zero.
bool describe_artifact_known(int Ind, char *buf, int a_idx);

char index_to_label(int slot);
uint8_t get_object_colour(object_type *o_ptr);
uint8_t get_spellbook_colour(int Ind, const object_type *o_ptr);
