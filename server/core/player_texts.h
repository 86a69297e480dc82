// Texts about players and the world (only what the world code uses so far).
#pragma once

#include "world/worldpos.h"

// Ind below 0 asks for names; 0 gives the depth in feet. The text lives in
// the shared format buffer.
const char *describe_worldpos(int Ind, const worldpos *wpos);
