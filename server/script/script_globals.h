// Server globals that the scripts set.
#pragma once

#include <cstdint>

// Page the dungeon masters when players go below depth 165.
extern uint8_t watch_nr;
// Page the dungeon masters when players meet the final boss.
extern uint8_t watch_morgoth;
// Characters never enter play at sector (0, 0).
extern int32_t sector00separation;
// A text that only the scripts use.
extern const char *sST;
