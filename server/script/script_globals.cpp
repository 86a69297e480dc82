#include "script/script_globals.h"

uint8_t watch_nr;
uint8_t watch_morgoth;
