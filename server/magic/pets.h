// Pets, golems, summoned swarms, the random element and the healing of
// lost sanity.
#pragma once

// A pet of a race fit for the player's level next to him; false when none
// was made (he has one already, or none could be placed).
bool create_pet_by_level(int Ind);
// A golem assembled from the golem parts in the player's pack; max is how
// many monsters he may own.
void golem_creation(int Ind, int max);
// One projection of a random element in direction dir; true when it was
// noticed.
bool cast_random_element(int Ind, int dir, int power);
// Restores up to val points of lost sanity; true when any came back.
bool heal_insanity(int Ind, int val);
