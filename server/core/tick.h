// The game tick: one game turn, run by the scheduler at `cfg.fps` turns per
// second.
#pragma once

#include <cstdint>

// The game turn: 1 on a new world, kept in the server state.
extern int32_t turn;

void game_tick();
