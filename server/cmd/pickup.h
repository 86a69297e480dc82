// Picking up and the player's own grid (only the entries a step calls so
// far).
#pragma once

void pick_up_here(int Ind, int pickup);
void search_around(int Ind);
