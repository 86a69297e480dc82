// The projection engine (only what the display uses so far).
#pragma once

#include <cstdint>

// The colour in which a projection type is drawn.
uint8_t spell_color(int typ);
