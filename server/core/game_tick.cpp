/*
 * Holds the flag for a dark surface, false at start.
 */
#include "core/game_tick.h"

bool night_surface;
