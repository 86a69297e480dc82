// Client-to-server packets (only what the world code uses so far).
#pragma once

// Empties the command queue of the player's connection.
void clear_queued_commands(int Ind);
