// Map templates: hand-made levels and parts of levels.
#pragma once

#include "world/worldpos.h"

// Lays the template onto the level; rows and columns are its size, first is
// set on the first call for a level. False when the template cannot be read.
bool load_map_template(const char *name, const worldpos *wpos, int rows, int cols, bool first);
