#include "player/bonuses.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/worldpos.h"

#include <benchmark/benchmark.h>

namespace {

const worldpos bench_town = {30, 30, 0};

// One full rebuild of a character's derived values: race, class, skills,
// timed effects and fourteen worn objects of unknown kinds.
void BM_bonus_recalculation(benchmark::State &state)
{
    alloc_level_cave(&bench_town);
    player_type *p = alloc_player_record();
    p->wpos = bench_town;
    p->py = 10;
    p->px = 10;
    p->prace = 12;
    p->pclass = 0;
    p->lev = 30;
    p->conn = 1;
    for (int i = 0; i < STAT_COUNT; i++)
        p->stat_max[i] = p->stat_cur[i] = 18 + 40;
    for (int s = 1; s < MAX_SKILLS; s++)
        p->s_info[s].value = 20000;
    for (int slot = INVEN_WIELD; slot < INVEN_TOTAL; slot++) {
        p->inventory[slot].k_idx = 1;
        p->inventory[slot].weight = 50;
        p->inventory[slot].number = 1;
        p->inventory[slot].to_a = 5;
    }
    p->hero = 10;
    p->blessed = 10;
    int saved = NumPlayers;
    Players_real[1] = p;
    NumPlayers = 1;
    for (auto _ : state) {
        recompute_player_bonuses(1);
        benchmark::DoNotOptimize(p->pspeed);
    }
    Players_real[1] = nullptr;
    NumPlayers = saved;
    free_player_record(p);
    free_level_cave(&bench_town);
}
BENCHMARK(BM_bonus_recalculation);

} // namespace
