// Rumours.
#pragma once

// A random line of the rumour texts to the player; with broadcast set every
// other player hears it too.
void say_random_rumour(int Ind, bool broadcast);
