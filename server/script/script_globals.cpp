/*
 * Gives the script-set globals their storage, zero or null before any script runs.
 */
#include "script/script_globals.h"

uint8_t watch_nr;
uint8_t watch_morgoth;
int32_t sector00separation;

const char *sST = nullptr;
