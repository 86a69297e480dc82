// The game tick: one game turn, run by the scheduler at `cfg.fps` turns per
// second.
#pragma once

void game_tick();
