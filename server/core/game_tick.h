// The game tick (only what the world code uses so far).
#pragma once

// Set while the surface is dark.
extern bool night_surface;
