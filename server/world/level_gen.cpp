#include "world/level_gen.h"

bool generating_level;
uint8_t generation_idle;
