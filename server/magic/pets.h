// Pets, golems, summoned swarms, the random element and the healing of
// lost sanity.
#pragma once

// Restores up to val points of lost sanity; true when any came back.
bool heal_insanity(int Ind, int val);
