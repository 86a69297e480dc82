// Directed spells (only the move onto a grid that the gates use so far).
#pragma once

// Moves the player to (y, x) of his own level, exchanging places with
// whatever stands there.
void swap_position(int Ind, int y, int x);
