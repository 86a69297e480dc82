// The game tick: one game turn, run by the scheduler at `cfg.fps` turns per
// second.
#pragma once

void game_tick();

#include <cstdint>

// The game turn: one more per game tick, saved with the server state; 1 on a
// new world.
extern int32_t turn;
