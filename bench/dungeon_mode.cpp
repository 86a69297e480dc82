// The dungeon mode of the load driver and the town walk (see dungeon_mode.h).
#include "dungeon_mode.h"

#include "core/level_change.h"
#include "core/player_turn.h"
#include "data/config.h"
#include "monster/monster.h"
#include "monster/monster_place.h"
#include "player/experience.h"
#include "player/player.h"
#include "world/cave.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

int dungeon_levels = 0;
int monsters_wanted = 0;

namespace {

// The bots' character level in the dungeon.
constexpr int BOT_LEVEL = 45;

// The dungeon kind under the start town, and its line of depths in the
// library's dungeon file.
constexpr const char *START_CELLARS = "N:30:";

}  // namespace

int bot_depth(int Ind)
{
    return 1 + (Ind - 1) % dungeon_levels;
}

worldpos cellar_level(int depth)
{
    return {cfg.town_x, cfg.town_y, (int16_t)-depth};
}

std::vector<int> monsters_by_level()
{
    std::vector<int> n(dungeon_levels, 0);
    for (int i = 1; i < m_max && i < MAX_M_IDX; i++) {
        const monster_type *m = &monster_list[i];
        if (!m->r_idx || m->wpos.wx != cfg.town_x || m->wpos.wy != cfg.town_y)
            continue;
        int depth = -m->wpos.wz;
        if (depth >= 1 && depth <= dungeon_levels)
            n[depth - 1]++;
    }
    return n;
}

long dungeon_monsters()
{
    long sum = 0;
    for (int n : monsters_by_level())
        sum += n;
    return sum;
}

// A level's own making gives it an uneven number (a pit or a nest holds
// hundreds), so the spawns even it out. Bounded by the spawns tried; a level
// where spawns keep failing (no free floor) is left as it is.
long fill_levels()
{
    std::vector<int> n = monsters_by_level(), failed(dungeon_levels, 0);
    long total = 0, added = 0;
    for (int c : n)
        total += c;
    for (long tries = 4L * std::max<long>(monsters_wanted - total, 0) + 64;
         total < monsters_wanted && tries > 0; tries--) {
        int fewest = -1;
        for (int d = 1; d <= dungeon_levels; d++) {
            worldpos at = cellar_level(d);
            if (failed[d - 1] < 16 && find_level_cave(&at) && (fewest < 0 || n[d - 1] < n[fewest - 1]))
                fewest = d;
        }
        if (fewest < 0)
            break;
        // A group comes on the one level, so the count's rise is this level's.
        worldpos at = cellar_level(fewest);
        int before = live_monster_count;
        if (!spawn_monster_far(&at, 0, false)) {
            failed[fewest - 1]++;
            continue;
        }
        n[fewest - 1] += live_monster_count - before;
        total += live_monster_count - before;
        added += live_monster_count - before;
    }
    return added;
}

void send_bots_down()
{
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        if (!p)
            continue;
        // A new account's character stops at level 25 until it is validated.
        p->inval = 0;
        p->exp = p->max_exp = player_exp[BOT_LEVEL - 2];
        adjust_player_level(i);
        p->recall_pos = cellar_level(bot_depth(i));
        p->new_level_method = ARRIVE_RANDOM;
        recall_player(i, "");
    }
}

bool deepen_start_cellars(const std::string &path, int levels)
{
    std::vector<std::string> lines;
    bool cellars = false, changed = false;
    {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line); lines.push_back(line)) {
            if (line.rfind("N:", 0) == 0)
                cellars = line.rfind(START_CELLARS, 0) == 0;
            int lo, hi;
            char rest[128];
            if (!cellars || std::sscanf(line.c_str(), "W:%d:%d:%127s", &lo, &hi, rest) != 3)
                continue;
            line = "W:" + std::to_string(lo) + ":" + std::to_string(std::max(hi, levels)) + ":" +
                   rest;
            changed = true;
        }
    }
    std::ofstream out(path, std::ios::trunc);
    for (const std::string &l : lines)
        out << l << "\n";
    return changed && out.good();
}
