// Characters that nobody plays any more leave the world: after 90 days away
// (checked at start-up and every 24 hours), or when an administrator erases
// one by name. Their party, houses, quest, objects, notes, save file and
// id-table entry go with them; accounts stay.
#pragma once

#include <cstdint>
#include <ctime>

// The age after which a character expires, in seconds (90 days).
constexpr time_t CHARACTER_EXPIRY_SECONDS = 7776000;

// Removes every character whose last-seen stamp is older than the expiry
// age; a stamp of 0 never expires, and a character in play is kept.
void expire_inactive_characters();
// Removes every character of exactly that name, whatever its age (a
// character in play is kept, logged). The number removed.
int erase_character(const char *name);
// Tells the player which characters expire within that many days.
void list_expiring_characters(int Ind, int days);
// Deletes the save file of the character name. Nothing happens for an empty
// name, a file that another character's name also maps to (logged), or a
// file that cannot be deleted.
void delete_character_savefile(const char *name);
// Deletes the true artifacts of the object list owned by known characters,
// but the victory's two and the ring of sovereignty; they can be found again.
void strip_true_artifacts();
