#include "monster/monster_place.h"

#include "core/rand.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "monster/monster_make.h"
#include "monster/monster_select.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/level_gen.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/world_tables.h"

#include <cstring>

int16_t spawn_level;

// Tries of each placement before it gives up.
constexpr int ESCORT_TRIES = 50;
constexpr int NEAR_TRIES = 200;
constexpr int RANDOM_GRID_TRIES = 50;
constexpr int SUMMON_TRIES = 20;
// Draws of a level monster that must fit the level's symbol lists; the next
// one is taken as it comes.
constexpr int SYMBOL_DRAWS = 251;
// How far escorts stand from their leader.
constexpr int ESCORT_DISTANCE = 3;
// The largest pack, and the most a deep level adds to one.
constexpr int PACK_MAX = 32;
constexpr int PACK_DEPTH_BONUS_MAX = 12;
// The distance to players counted on a level without any.
constexpr int NO_PLAYER_DISTANCE = 999;
// The length of a tower's or dungeon's symbol lists.
constexpr size_t SYMBOL_LIST_SIZE = sizeof(((level_stack_type *)nullptr)->text_a);

// Group spreading, as (row, column) steps.
static const int pack_dy[8] = {1, -1, 0, 0, 1, 1, -1, -1};
static const int pack_dx[8] = {0, 0, 1, -1, 1, -1, 1, -1};

// Floor with nobody on it; grids off the grid array are never free.
static bool free_floor(level_cave cave, int y, int x)
{
    return in_cave(y, x) && feature_has_flag(cave[y][x].feature, FF_FLOOR) && !cave[y][x].occupant;
}

// Free floor that a summons or a group may take: not a glyph of warding.
static bool free_unwarded_floor(level_cave cave, int y, int x)
{
    return free_floor(cave, y, x) && cave[y][x].feature != FEAT_GLYPH;
}

// Free floor for a random placement: not permanent, no object lying there.
static bool free_open_floor(level_cave cave, int y, int x)
{
    return free_floor(cave, y, x) && !feature_has_flag(cave[y][x].feature, FF_PERMANENT) &&
           !cave[y][x].first_object;
}

static int level_dungeon_kind(const worldpos *wpos)
{
    if (wpos->wz == 0)
        return 0;
    const level_stack_type *stack = find_level_stack(wpos);
    return stack ? stack->kind : 0;
}

static const monster_race_type *race_at(int r_idx)
{
    if (!r_info || r_idx <= 0 || r_idx >= MAX_R_IDX)
        return nullptr;
    return &r_info[r_idx];
}

static bool make_with_ego(const worldpos *wpos, int y, int x, int r_idx, bool asleep, int clone,
                          int clone_summon)
{
    int ego = roll_monster_ego(r_idx, worldpos_depth(wpos));
    return create_monster_at(wpos, y, x, r_idx, ego, 0, asleep, clone, clone_summon);
}

bool place_monster_pack(const worldpos *wpos, int y, int x, int r_idx, bool asleep, bool small,
                        int clone, int clone_summon)
{
    level_cave cave = find_level_cave(wpos);
    const monster_race_type *r = race_at(r_idx);
    if (!cave)
        return false;
    if (!r)
        return true;

    int depth = worldpos_depth(wpos);
    int total = 1 + rand_int(13);
    if (depth < r->level) {
        total -= 1 + rand_int(r->level - depth);
    } else if (depth > r->level) {
        int bonus = 1 + rand_int(depth - r->level);
        total += bonus < PACK_DEPTH_BONUS_MAX ? bonus : PACK_DEPTH_BONUS_MAX;
    }
    if (small)
        total >>= 2;
    if (total < 1)
        total = 1;
    if (total > PACK_MAX)
        total = PACK_MAX;

    int member_y[PACK_MAX], member_x[PACK_MAX];
    int members = 1;
    member_y[0] = y;
    member_x[0] = x;
    for (int k = 0; k < members && members < total; k++) {
        for (int d = 0; d < 8 && members < total; d++) {
            int ny = member_y[k] + pack_dy[d];
            int nx = member_x[k] + pack_dx[d];
            if (!free_floor(cave, ny, nx))
                continue;
            if (make_with_ego(wpos, ny, nx, r_idx, asleep, clone, clone_summon)) {
                member_y[members] = ny;
                member_x[members] = nx;
                members++;
            }
        }
    }
    return true;
}

// Escorts of the leader's symbol and at most its level, each with a pack of
// its own when its race runs in packs or the leader's race wants them.
static void place_escorts(const worldpos *wpos, int y, int x, int leader, bool asleep, int clone,
                          int clone_summon)
{
    level_cave cave = find_level_cave(wpos);
    const monster_race_type *lr = race_at(leader);
    if (!cave || !lr)
        return;
    int kind = level_dungeon_kind(wpos);
    // The escort filter is made once for all the draws, apart from the
    // table's own filter.
    begin_escort_draws(leader);
    for (int tries = 0; tries < ESCORT_TRIES; tries++) {
        int ny = y, nx = x;
        scatter(wpos, &ny, &nx, y, x, ESCORT_DISTANCE, 0);
        if (!free_floor(cave, ny, nx))
            continue;
        int z = pick_escort_race(lr->level, kind);
        if (!z)
            break;
        make_with_ego(wpos, ny, nx, z, asleep, clone, clone_summon);
        if ((r_info[z].flags1 & RF1_FRIENDS) || (lr->flags1 & RF1_ESCORTS))
            place_monster_pack(wpos, ny, nx, z, asleep, false, clone, clone_summon);
    }
}

bool place_monster_with_company(const worldpos *wpos, int y, int x, int r_idx, bool asleep,
                                bool groups, int clone, int clone_summon)
{
    if (!wpos || !find_level_cave(wpos))
        return false;
    if (!make_with_ego(wpos, y, x, r_idx, asleep, clone, clone_summon))
        return false;
    if (!groups)
        return true;
    const monster_race_type *r = &r_info[r_idx];
    if ((r->flags7 & RF7_MULTIPLY) && wpos->wz == 0)
        return false;
    if (r->flags1 & RF1_FRIEND)
        place_monster_pack(wpos, y, x, r_idx, asleep, true, clone, clone_summon);
    if (r->flags1 & RF1_FRIENDS)
        place_monster_pack(wpos, y, x, r_idx, asleep, false, clone, clone_summon);
    if (r->flags1 & RF1_ESCORT)
        place_escorts(wpos, y, x, r_idx, asleep, clone, clone_summon);
    return true;
}

bool place_monsters_near(const worldpos *wpos, int y, int x, int r_idx, int clone, int count)
{
    level_cave cave = wpos ? find_level_cave(wpos) : nullptr;
    if (!cave || !race_at(r_idx))
        return false;
    for (int n = 0; n < count; n++) {
        int ny = y, nx = x;
        bool found = false;
        // The tries read the level and change nothing: each sight line is
        // walked once for all of them.
        scatter_lines lines;
        for (int tries = 0; tries < NEAR_TRIES && !found; tries++) {
            scatter_with_lines(&lines, wpos, &ny, &nx, y, x, 1 + tries / 15, 0);
            found = free_unwarded_floor(cave, ny, nx);
        }
        if (!found || !place_monster_with_company(wpos, ny, nx, r_idx, false, false, clone, 0))
            return false;
    }
    return true;
}

// A random grid of the level that passes the test, or false after the tries.
// A floor smaller than the grid array fills its top left corner; what lies
// past its border (a room cut off by it) is no part of the level, and a
// monster put there could never leave.
template <typename F> static bool random_level_grid(const worldpos *wpos, int *y, int *x, F fits)
{
    int h, w;
    level_bounds(wpos, &h, &w);
    for (int tries = 0; tries < RANDOM_GRID_TRIES; tries++) {
        int ty = rand_int(h), tx = rand_int(w);
        if (fits(ty, tx)) {
            *y = ty;
            *x = tx;
            return true;
        }
    }
    return false;
}

bool place_race_randomly(const worldpos *wpos, int r_idx, int clone, int count)
{
    level_cave cave = wpos ? find_level_cave(wpos) : nullptr;
    if (!cave)
        return false;
    int y, x;
    if (!random_level_grid(wpos, &y, &x, [&](int ty, int tx) { return free_open_floor(cave, ty, tx); }))
        return false;
    return place_monsters_near(wpos, y, x, r_idx, clone, count);
}

bool summon_monster_kind(const worldpos *wpos, int y, int x, int level, int clone, int kind,
                         int allow_uniques, int clone_summon)
{
    level_cave cave = wpos ? find_level_cave(wpos) : nullptr;
    if (!cave)
        return false;
    int ny = y, nx = x;
    bool found = false;
    for (int tries = 0; tries < SUMMON_TRIES && !found; tries++) {
        scatter(wpos, &ny, &nx, y, x, 1 + tries / 15, 0);
        found = free_unwarded_floor(cave, ny, nx);
    }
    if (!found)
        return false;

    int r_idx;
    {
        summon_kind = kind;
        race_hook_guard summons(race_fits_summon_kind, terrain_race_hook);
        int64_t draw_level = ((int64_t)level + worldpos_depth(wpos)) / 2 + 5;
        r_idx = pick_monster_race((int)(draw_level > INT16_MAX ? INT16_MAX : draw_level), 0);
    }
    if (!r_idx || ((r_info[r_idx].flags1 & RF1_UNIQUE) && !allow_uniques))
        return false;
    return place_monster_with_company(wpos, ny, nx, r_idx, false, allow_uniques != 0, clone,
                                      clone_summon);
}

// Whether the symbol is among the list's characters; the list holds up to
// its size and needs no terminator.
static bool symbol_listed(const char *list, uint8_t symbol)
{
    return symbol && std::memchr(list, (char)symbol, SYMBOL_LIST_SIZE) != nullptr;
}

// A race for a floor with symbol lists: draws until one fits them.
static int pick_listed_race(const level_stack_type *stack)
{
    for (int draws = 0;; draws++) {
        int r_idx = pick_monster_race(spawn_level, 0);
        if (!r_idx || draws >= SYMBOL_DRAWS)
            return r_idx;
        uint8_t c = r_info[r_idx].d_char;
        if (stack->text_a[0]) {
            if (symbol_listed(stack->text_a, c))
                return r_idx;
        } else if (!symbol_listed(stack->text_b, c)) {
            return r_idx;
        }
    }
}

bool place_level_monster(const worldpos *wpos, int y, int x, bool asleep, bool group)
{
    if (!wpos)
        return false;
    const level_stack_type *stack = wpos->wz ? find_level_stack(wpos) : nullptr;
    int r_idx;
    if (stack && (stack->text_a[0] || stack->text_b[0])) {
        r_idx = pick_listed_race(stack);
    } else {
        race_hook_guard terrain(race_hook, terrain_hook_for(wpos, y, x, terrain_race_hook));
        r_idx = pick_monster_race(spawn_level, level_dungeon_kind(wpos));
    }
    if (!r_idx)
        return false;
    return place_monster_with_company(wpos, y, x, r_idx, asleep, group, 0, 0);
}

bool spawn_monster_far(const worldpos *wpos, int distance, bool asleep)
{
    level_cave cave = wpos ? find_level_cave(wpos) : nullptr;
    if (!cave)
        return false;
    auto far_enough = [&](int ty, int tx) {
        if (!free_open_floor(cave, ty, tx))
            return false;
        int nearest = NO_PLAYER_DISTANCE;
        for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++) {
            const player_type *p = Players_real[i];
            if (!p || !(p->wpos == *wpos))
                continue;
            int d = approx_distance(ty, tx, p->py, p->px);
            if (d < nearest)
                nearest = d;
        }
        return nearest >= distance;
    };
    int y, x;
    if (!random_level_grid(wpos, &y, &x, far_enough))
        return false;
    return place_level_monster(wpos, y, x, asleep, true);
}
