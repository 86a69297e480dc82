// Hostility between players (only the entry the login code calls so far).
#pragma once

// Switches the player's wish to kill other players.
void toggle_pkill(int Ind, int delay);

// Whether the player counts the other as hostile.
bool is_hostile_to(int Ind, int other);
