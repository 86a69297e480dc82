// Death and revival of players (only the revival the temple uses so far).
#pragma once

// Brings a ghost back to life.
void resurrect_player(int Ind, int power);
