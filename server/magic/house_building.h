// Building a house by walking its outline.
#pragma once

// Starts (or lengthens) the player's build; floor and jail are its options.
void house_creation(int Ind, bool floor, bool jail);
