// A character standing on a level of its own for the benchmarks of his
// derived values: made, timed through his bonus rebuilds, let go.
#pragma once

#include "player/bonuses.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/worldpos.h"

#include <benchmark/benchmark.h>

// A level-30 character at (10, 10) of the level w, made for it, with every
// stat at 18/40; the caller dresses him.
inline player_type *bench_character(const worldpos &w)
{
    alloc_level_cave(&w);
    player_type *p = alloc_player_record();
    p->wpos = w;
    p->py = 10;
    p->px = 10;
    p->lev = 30;
    p->conn = 1;
    for (int i = 0; i < STAT_COUNT; i++)
        p->stat_max[i] = p->stat_cur[i] = 18 + 40;
    return p;
}

// Times the full rebuild of his derived values as the only player, then lets
// him and his level go.
inline void time_bonus_rebuilds(benchmark::State &state, player_type *p)
{
    worldpos w = p->wpos;
    int saved = NumPlayers;
    set_player_slot(1, p);
    NumPlayers = 1;
    for (auto _ : state) {
        recompute_player_bonuses(1);
        benchmark::DoNotOptimize(p->pspeed);
    }
    set_player_slot(1, nullptr);
    NumPlayers = saved;
    free_player_record(p);
    free_level_cave(&w);
}
