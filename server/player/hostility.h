// Hostility between players (only the entry the login code calls so far).
#pragma once

// Switches the player's wish to kill other players.
void toggle_pkill(int Ind, int delay);
