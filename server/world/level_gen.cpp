#include "world/level_gen.h"

bool generating_level;
