// Teleportation (only the entry the player code calls so far).
#pragma once

// Teleports the character up to dis grids even when he resists teleportation.
void teleport_player_force(int Ind, int dis);
