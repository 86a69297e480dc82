// Monsters on a player's side or against him, and two loose effects kept
// with them: pets, golems assembled from golem parts, a swarm of summoned
// demons, the random element and the healing of lost sanity.
#pragma once

#include <cstdint>

struct worldpos;

// The projection types the random element draws from.
constexpr int RANDOM_ELEMENT_COUNT = 29;
extern const int random_element_types[RANDOM_ELEMENT_COUNT];
// The damage of the random element besides the caller's power.
constexpr int RANDOM_ELEMENT_BASE_DAMAGE = 675;

// A pet of race r_idx for the player at (y, x) of the level. False, with
// nothing made, for a level not in memory, a grid outside rows 1..64 and
// columns 1..196, a grid that is no floor, a glyph or taken, a race that
// is missing, unique or breeds, or a full monster list.
bool place_pet_monster(int Ind, const worldpos *wpos, int y, int x, int r_idx);
// A pet east of the player whose race follows his level; false when he
// already has one or it could not be placed.
bool create_pet_by_level(int Ind);
// A golem assembled from the golem parts in the player's pack; max is how
// many monsters he may own.
void golem_creation(int Ind, int max);
// One projection of a random element in direction dir (or several, or a
// burst about him), named by his attacker buffer's suffix; true when the
// last one was noticed. False for a direction outside 0..9.
bool cast_random_element(int Ind, int dir, int power);
// Restores val points of lost sanity (nothing for 0 or less); true when he
// was not at full sanity.
bool heal_insanity(int Ind, int val);
// Demons summoned about the player by a lord of cyberdemons, with the clone
// value and summon generation of their summoner.
void summon_cyber(int Ind, int s_clone, int clone_summoning);
