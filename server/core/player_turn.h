// Per-turn player routines (only what the world code uses so far).
#pragma once

// Moves the player to his recall_pos at the next tick, telling him the message.
void recall_player(int Ind, const char *message);
