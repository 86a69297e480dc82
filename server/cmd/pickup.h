// Picking up and the player's own grid (only the entries a step calls so
// far). Until built, nothing is picked up and nothing is found on the way.
#pragma once

void pick_up_here(int Ind, int pickup);
void search_around(int Ind);
