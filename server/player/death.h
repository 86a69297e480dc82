// Death and revival of players (only the revival the temple uses so far).
#pragma once

// Brings a ghost back to life; until built the ghost stays a ghost.
void resurrect_player(int Ind, int power);
