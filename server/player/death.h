// A character's death, its revival, and what a character leaves behind when
// it is gone for good: its houses and the objects that carry its id.
#pragma once

#include <cstdint>

// Carries out the death of the player at Ind, whose died_from names the cause
// and whose death mark is set. The death may be survived (a secured level, an
// amulet of life saving, a tournament), make a fruit bat or a ghost, or end
// the character: then he is saved dead, entered in the scores, and his
// connection closed, so that Ind no longer names him when the call returns.
// An index not in play does nothing.
void kill_player(int Ind);
// Whether a kill_player is under way (its own leave must not start another).
bool death_being_carried_out();

// The killing blow's severity, which chooses the words of a death.
enum death_severity { DEATH_LIGHT, DEATH_MEDIUM, DEATH_HEAVY };
death_severity death_blow_severity(int32_t deathblow, int mhp);

// The gold a dying character leaves: above 50,000 it shrinks, up to 500,000
// by a sliding share, above that by half.
int32_t death_gold_left(int32_t au);

// Brings a ghost back to life; power (clamped to 0..17) lowers the share of
// experience it costs from 40 % down to 33 %. A dungeon master is left alone.
void resurrect_player(int Ind, int power);

// Every house owned by that id as that kind of owner (owner kinds: 1 a
// character, 2 a party, 5 a guild) loses its owner and is emptied.
void release_owned_houses(int32_t owner_id, int owner_kind);

// No character owns the objects of the object list that the character id
// owned: they get the owner ORPHAN_OWNER.
void orphan_player_objects(int32_t id);
// An owner id that no character ever has (ids run from 1 to 65536).
constexpr int32_t ORPHAN_OWNER = 65537;
