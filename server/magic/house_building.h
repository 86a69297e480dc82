// Building a house by walking its outline: the effect starts a build, and
// every step the builder then makes walls the grid he leaves behind until
// he comes back to the door.
#pragma once

#include <cstdint>

// Starts (or lengthens by 25 steps) the player's build; floor and jail are
// its options. Nothing happens off the surface, in a town sector or within
// two sectors of a town.
void house_creation(int Ind, bool floor, bool jail);
// The player's move hook while he builds, called after every step with no
// options, and by house_creation with two letters (floor, jail: 'Y' or
// 'N'). 1 while the build goes on and when it ended with a house or an
// unsound one; 0 when it failed or no build runs.
int house_build_step(int Ind, const char *options);
// The price of a built house whose bounding box spans width by height
// steps: the square of the area times 400, at most 2^32 - 1.
uint32_t house_build_price(int width, int height);
// Ends every build in progress without a house (the walls stay).
void forget_house_builders();
