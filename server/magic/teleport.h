// Teleportation of characters.
#pragma once

// Teleports the character up to distance grids; blocked by his
// anti-teleportation and by nearby space-time anchors.
void teleport_player(int Ind, int distance);
// The same, even when he resists teleportation.
void teleport_player_force(int Ind, int distance);
