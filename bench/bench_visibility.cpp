// The monsters' marks of a crowded town: 140 monsters and 200 players on one
// lit level, the players stepping about as the load driver's bots do (a
// twelfth of them each turn), the monsters taking their pass every sixth
// turn. Each iteration is one turn's share: the movers' steps with their own
// refreshes held, the level's refresh when the hold ends, and on every sixth
// the monster pass with the refreshes of the monsters that move. At the end
// a line gives a hash of the world (every monster's race, grid, energy,
// target and hit points, every player's grid and marks, the random state),
// which a change of speed must leave as it was: the level refreshes
// narrowed to the pairs with a changed side and visiting every pair give
// the same.
#include "core/rand.h"
#include "data/init.h"
#include "monster/monster.h"
#include "monster/monster_turns.h"
#include "monster/visibility.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/level_util.h"
#include "world/panel_index.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int FLOOR = 1, WALL = 56;
constexpr int MONSTERS = 140, PLAYERS = 200;
constexpr int PANEL_HGT = 22, PANEL_WID = 66;

void centre_panel(player_type *p)
{
    int top = p->py - PANEL_HGT / 2, left = p->px - PANEL_WID / 2;
    top = top < 0 ? 0 : top > MAX_HGT - PANEL_HGT ? MAX_HGT - PANEL_HGT : top;
    left = left < 0 ? 0 : left > MAX_WID - PANEL_WID ? MAX_WID - PANEL_WID : left;
    p->panel_row_min = (int16_t)top;
    p->panel_row_max = (int16_t)(top + PANEL_HGT - 1);
    p->panel_col_min = (int16_t)left;
    p->panel_col_max = (int16_t)(left + PANEL_WID - 1);
    panel_viewers_changed();
}

struct town_world {
    worldpos w = {5, 5, 0};
    level_cave cave = nullptr;
    std::vector<player_type *> players;

    town_world()
    {
        init_other_arrays();
        world_feature_flags[FLOOR] = FF_FLOOR;
        world_feature_flags[WALL] = 0;
        r_info = new monster_race_type[MAX_R_IDX]();
        // Townspeople of a few kinds: plain, invisible, cold-blooded,
        // weird-minded, carrying a light.
        const uint32_t flags2[] = {0, RF2_INVISIBLE, RF2_COLD_BLOOD, RF2_WEIRD_MIND, 0};
        for (int r = 1; r <= 5; r++) {
            r_info[r].speed = 110;
            r_info[r].vision = 20;
            r_info[r].level = 1;
            r_info[r].flags2 = flags2[r - 1];
        }
        r_info[5].flags9 = RF9_HAS_LITE;
        reset_monster_list();
        rand_quick_guard g(6161);
        alloc_level_cave(&w);
        cave = find_level_cave(&w);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++) {
                bool edge = y == 0 || x == 0 || y == MAX_HGT - 1 || x == MAX_WID - 1;
                set_grid_feature(cave, y, x, (edge || rand_int(10) == 0 ? WALL : FLOOR));
                cave[y][x].info = CELL_GLOW;
            }
        for (int k = 0; k < MONSTERS; k++) {
            int i = alloc_monster_slot();
            monster_type *m = &monster_list[i];
            m->r_idx = (int16_t)(1 + k % 5);
            m->wpos = w;
            free_grid(&m->my, &m->mx);
            m->speed = 110;
            m->energy = (int16_t)rand_int(100);
            m->hp = m->max_hp = 10;
            cave[m->my][m->mx].occupant = (int16_t)i;
        }
        NumPlayers = 0;
        for (int k = 0; k < PLAYERS; k++) {
            auto *p = (player_type *)std::calloc(1, sizeof(player_type));
            p->conn = k;
            p->id = 1 + k;
            p->alive = 1;
            p->store_num = -1;
            p->chp = p->mhp = 100;
            p->wpos = w;
            p->see_infra = k % 4 == 0 ? 3 : 0;
            p->telepathy = k % 10 == 0 ? ESP_ALL : 0;
            uint8_t y, x;
            free_grid(&y, &x);
            p->py = y;
            p->px = x;
            centre_panel(p);
            players.push_back(p);
            set_player_slot(++NumPlayers, p);
            cave[p->py][p->px].occupant = (int16_t)-NumPlayers;
        }
        level_players_changed();
        for (int i = 1; i <= NumPlayers; i++)
            recompute_player_view(i);
        refresh_all_monster_visibility(1);
    }

    void free_grid(uint8_t *y, uint8_t *x)
    {
        for (int tries = 0; tries < 100; tries++) {
            *y = (uint8_t)(1 + rand_int(MAX_HGT - 2));
            *x = (uint8_t)(1 + rand_int(MAX_WID - 2));
            if (cave[*y][*x].feature == FLOOR && !cave[*y][*x].occupant)
                return;
        }
    }

    ~town_world()
    {
        for (player_type *p : players)
            std::free(p);
        NumPlayers = 0;
        level_players_changed();
        reset_monster_list();
        free_level_cave(&w);
        delete[] r_info;
        r_info = nullptr;
    }

    // Player Ind steps to a free neighbouring grid, if the draw finds one.
    void step(int Ind)
    {
        player_type *p = Players_real[Ind];
        int y = p->py + rand_int(3) - 1, x = p->px + rand_int(3) - 1;
        if (cave[y][x].feature != FLOOR || cave[y][x].occupant)
            return;
        cave[p->py][p->px].occupant = 0;
        p->py = (int16_t)y;
        p->px = (int16_t)x;
        cave[y][x].occupant = (int16_t)-Ind;
        centre_panel(p);
        recompute_player_view(Ind);
        refresh_level_monster_visibility(Ind, 1);
    }

    void turn(int t)
    {
        hold_level_monster_refreshes(true);
        for (int Ind = 1 + t % 12; Ind <= NumPlayers; Ind += 12)
            step(Ind);
        hold_level_monster_refreshes(false);
        if (t % 6 == 0)
            run_monster_turns();
    }

    uint64_t hash() const
    {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](int64_t v) { h = (h ^ (uint64_t)v) * 1099511628211ull; };
        for (int i = 1; i < m_max; i++) {
            const monster_type *m = &monster_list[i];
            for (int64_t v : {(int64_t)m->r_idx, (int64_t)m->my, (int64_t)m->mx, (int64_t)m->energy,
                              (int64_t)m->target_player, (int64_t)m->target_distance, (int64_t)m->hp})
                mix(v);
        }
        for (const player_type *p : players) {
            mix(p->py);
            mix(p->px);
            mix(p->chp);
            for (int i = 1; i < m_max; i++)
                mix(p->mon_vis[i] | p->mon_los[i] << 1);
        }
        mix(Rand_value);
        return h;
    }
};

void BM_town_monster_marks(benchmark::State &state)
{
    narrow_level_monster_refreshes(state.range(0) != 0);
    town_world world;
    rand_quick_guard g(4711);
    int t = 0;
    for (auto _ : state)
        world.turn(t++);
    std::fprintf(stderr, "town marks after %d turns, narrowed %d: world hash %016llx\n", t,
                 (int)state.range(0), (unsigned long long)world.hash());
    narrow_level_monster_refreshes(true);
}
// A fixed count of turns: the world changes with every one, so a slower
// machine measures the same turns.
BENCHMARK(BM_town_monster_marks)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("narrowed")
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

} // namespace
