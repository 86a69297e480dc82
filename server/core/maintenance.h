// The slow clock: the jobs the game tick runs every 10 turns, each on its own
// period of game time, and the upkeep routines they call.
#pragma once

#include "world/worldpos.h"

#include <cstddef>
#include <cstdint>

void timed_maintenance();
// The timed save: the world state and every character, serialised in this
// tick and written by the save writer while the game goes on.
// The world state is serialised at once, the characters a few each tick
// through continue_timed_save, which the tick calls every turn.
void timed_save();
void continue_timed_save();
// Releases the houses of characters and parties that no longer exist.
void house_maintenance();
// One turnover of every store of every town, and in each town with a chance
// of 1 in 20 a new owner for one store.
void store_upkeep_all();
// Lets a level held for absent players go once it has been unused for long
// enough.
void maybe_unstatic_level(const worldpos *wpos);
// The index of the player in play with that character id, or 0.
int find_player_by_id(int32_t id);

// The tenure reminder for minutes_left (the player's retire_timer) into out;
// false when this minute has no reminder.
bool tenure_text(int minutes_left, char *out, size_t size);
// Frees every unused level whose time has come.
void release_unused_levels();
