#include "player/player.h"
#include "world/worldpos.h"

#include "bench_character.h"

#include <benchmark/benchmark.h>

namespace {

const worldpos bench_town = {30, 30, 0};

// One full rebuild of a character's derived values: race, class, skills,
// timed effects and fourteen worn objects of unknown kinds.
void BM_bonus_recalculation(benchmark::State &state)
{
    player_type *p = bench_character(bench_town);
    p->prace = 12;
    p->pclass = 0;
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
    time_bonus_rebuilds(state, p);
}
BENCHMARK(BM_bonus_recalculation);

} // namespace
