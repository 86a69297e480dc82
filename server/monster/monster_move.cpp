#include "monster/monster_move.h"

#include "cmd/move.h"
#include "core/rand.h"
#include "data/init.h"
#include "monster/monster.h"
#include "monster/monster_select.h"
#include "monster/step_tests.h"
#include "object/object.h"
#include "object/tval.h"
#include "player/player.h"
#include "player/skills.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

const int8_t dir_cycle[9] = {2, 8, 6, 4, 3, 1, 9, 7, 5};

namespace {

// The rings searched for a grid to go to.
constexpr int SEARCH_RINGS = 8;

// Searched and counted grids stay inside the level's border.
bool in_search_area(int y, int x)
{
    return y >= 1 && y <= MAX_HGT - 2 && x >= 1 && x <= MAX_WID - 2;
}

// Read from the level's sight bitmap, which holds each grid's FF_FLOOR: the
// searches ask it of every grid they look at, and a level's bitmap stays in
// the nearest cache where its grids would each cost a line.
bool has_floor(level_cave cave, int y, int x)
{
    // A test build checks the bitmap against the feature.
    assert(grid_lets_sight_pass(cave, y, x) == ((world_feature_flags[cave[y][x].feature] & FF_FLOOR) != 0));
    return grid_lets_sight_pass(cave, y, x);
}

// The rings 1 to 8 around (cy, cx) in table order, row offsets times sy and
// column offsets times sx. The first grid that qualifies is kept; with
// `prefer` a later grid of the same ring replaces it when prefer(new, kept)
// says so. The search ends with the ring in which a grid qualified.
template <class Qualifies, class Prefer>
bool ring_search(int cy, int cx, int sy, int sx, Qualifies qualifies, Prefer prefer, bool first_wins,
                 int *gy, int *gx)
{
    for (int ring = 1; ring <= SEARCH_RINGS && ring <= DIST_MAX; ring++) {
        bool found = false;
        for (int i = dist_count[ring - 1]; i < dist_count[ring]; i++) {
            int y = cy + sy * dist_offset_y[i], x = cx + sx * dist_offset_x[i];
            if (!in_search_area(y, x))
                continue;
            // A grid that could not replace the one kept is not looked at:
            // the test of its distance is cheaper than the grid's own.
            if (found && !prefer(y, x, *gy, *gx))
                continue;
            if (!qualifies(y, x))
                continue;
            *gy = y;
            *gx = x;
            found = true;
            if (first_wins)
                return true;
        }
        if (found)
            return true;
    }
    return false;
}

bool never_prefer(int, int, int, int) { return false; }

bool skilled_fighter(const player_type *p)
{
    return p->s_info[SKILL_MASTERY].value > 2999 || p->s_info[SKILL_MARTIAL_ARTS].value > 9999;
}

int chessboard_distance(int y, int x)
{
    int ay = std::abs(y), ax = std::abs(x);
    return ay > ax ? ay : ax;
}

bool keeps_distance_when_hurt(const monster_race_type *r)
{
    if (r->flags2 & RF2_STUPID)
        return false;
    if (r->level > 29 && !(r->flags3 & (RF3_DEMON | RF3_UNDEAD | RF3_ANIMAL | RF3_NONLIVING)))
        return true;
    if (r->level > 49 && !(r->flags3 & (RF3_DEMON | RF3_UNDEAD | RF3_NONLIVING)))
        return true;
    return (r->flags2 & RF2_SMART) != 0;
}

bool waits_in_line(const monster_race_type *r)
{
    if (r->flags2 & RF2_STUPID)
        return false;
    if (r->level > 29 && !(r->flags3 & (RF3_DEMON | RF3_UNDEAD | RF3_ANIMAL)))
        return true;
    return r->level > 49 || (r->flags2 & RF2_SMART);
}

// More than one awake, steady monster of a level above a third of this
// one's within five grids: then it has help and does not hang back.
bool has_strong_company(level_cave cave, int m_idx, const monster_type *m)
{
    int count = 0;
    for (int y = m->my - 5; y <= m->my + 5; y++)
        for (int x = m->mx - 5; x <= m->mx + 5; x++) {
            if (!in_search_area(y, x))
                continue;
            int o = cave[y][x].occupant;
            if (o <= 0 || o == m_idx || o >= MAX_M_IDX)
                continue;
            const monster_type *q = &monster_list[o];
            if (!q->r_idx || q->sleep || q->confusion || q->fear || q->level * 3 <= m->level)
                continue;
            if (++count > 1)
                return true;
        }
    return false;
}

// The first object of the grid, when a monster could want it.
const object_type *takeable_object(level_cave cave, int y, int x)
{
    int o_idx = cave[y][x].first_object;
    if (o_idx <= 0 || o_idx >= MAX_O_IDX)
        return nullptr;
    const object_type *o = &o_list[o_idx];
    if (!o->k_idx || o->tval == TV_KEY)
        return nullptr;
    return o;
}

// Whether one of the eight grids around the player lies off the level or
// outside a room: the first such grid answers.
bool shaken_player_outside_rooms(level_cave cave, const player_type *p)
{
    for (int d = 0; d < 8; d++) {
        int y = p->py + ddy[dir_cycle[d]], x = p->px + ddx[dir_cycle[d]];
        if (!in_cave(y, x) || !(level_grid(cave, y, x)->info & CELL_ROOM))
            return true;
    }
    return false;
}

// A line of fire straight along a row or a column is left sideways: the
// offset across it becomes half the offset along it.
int sidestep_offset(int across, int along)
{
    int half = along / 2;
    if (across > 0)
        return -half;
    if (across < 0)
        return half;
    return rand_int(100) >= 50 ? half : -half;
}

// Whether a straight walk may pass the grid: on the level, open floor, no
// monster there (a player does not stop it).
bool open_to_walk(level_cave cave, int y, int x)
{
    return y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID && has_floor(cave, y, x) && cave[y][x].occupant <= 0;
}

// The eight grids around a monster judged by open_to_walk, once for all the
// walks that leave its grid: nearly every walk of a search stops at its first
// grid. Index [dy + 1][dx + 1]; the centre, never a first step, is closed.
struct walk_start {
    bool open[3][3];
};

// Returns whether any of the eight is open.
bool judge_walk_start(level_cave cave, int y1, int x1, walk_start *w)
{
    bool any = false;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            bool open = (dy || dx) && open_to_walk(cave, y1 + dy, x1 + dx);
            w->open[dy + 1][dx + 1] = open;
            any |= open;
        }
    return any;
}

// The walk from (y1, x1) to (gy, gx) over `line_walk`'s grids; `start`,
// when given, judges its first grid.
inline bool walk_reaches(level_cave cave, int y1, int x1, int gy, int gx, const walk_start *start)
{
    line_walk walk(y1, x1, gy, gx);
    // A walk to its own grid goes nowhere: that grid decides.
    if (!walk.major)
        return open_to_walk(cave, y1, x1);
    for (int dist = 1; dist <= MAX_RANGE; dist++) {
        int y, x;
        walk.next(dist, y, x);
        bool open = dist == 1 && start ? start->open[y - y1 + 1][x - x1 + 1] : open_to_walk(cave, y, x);
        if (!open)
            return false;
        if (y == gy && x == gx)
            return true;
    }
    return false;
}

} // namespace

bool monster_walks_straight_to(level_cave cave, const monster_type *m, int gy, int gx)
{
    return walk_reaches(cave, m->my, m->mx, gy, gx, nullptr);
}

// monster_move_order in line, for the movement choice's every call.
static inline int move_order(int y, int x, int dirs[MONSTER_MOVES])
{
    int ay = std::abs(y), ax = std::abs(x);
    int index = (y < 0 ? 8 : 0) + (x > 0 ? 4 : 0) + (2 * ax < ay ? 2 : (2 * ay < ax ? 1 : 0));
    // Held as ints, the type of the list they are copied to, so that a row
    // is copied whole.
    static const int order[][MONSTER_MOVES] = {
        {9, 8, 6, 7, 3}, {9, 6, 8, 3, 7},   // 0
        {6, 3, 9, 2, 8}, {6, 9, 3, 8, 2},   // 1, 9
        {8, 9, 7, 6, 4}, {8, 7, 9, 4, 6},   // 2, 6
        {7, 8, 4, 9, 1}, {7, 4, 8, 1, 9},   // 4
        {4, 1, 7, 2, 8}, {4, 7, 1, 8, 2},   // 5, 13
        {3, 2, 6, 1, 9}, {3, 6, 2, 9, 1},   // 8
        {2, 3, 1, 6, 4}, {2, 1, 3, 4, 6},   // 10, 14
        {1, 2, 4, 3, 7}, {1, 4, 2, 7, 3},   // 12
    };
    int row;
    switch (index) {
    case 0: row = ay > ax ? 0 : 1; break;
    case 1: case 9: row = y < 0 ? 2 : 3; break;
    case 2: case 6: row = x < 0 ? 4 : 5; break;
    case 4: row = ay > ax ? 6 : 7; break;
    case 5: case 13: row = y < 0 ? 8 : 9; break;
    case 8: row = ay > ax ? 10 : 11; break;
    case 10: case 14: row = x < 0 ? 12 : 13; break;
    case 12: row = ay > ax ? 14 : 15; break;
    default: return 0;   // 3, 7, 11 and 15 cannot be made
    }
    std::memcpy(dirs, order[row], sizeof order[row]);
    return MONSTER_MOVES;
}

int monster_move_order(int y, int x, int dirs[MONSTER_MOVES])
{
    return move_order(y, x, dirs);
}

// The flight test on records already looked up: the monster on its grid,
// governed by r; `own_grid_forbidden` says that r may not stand on that
// grid's feature.
static bool should_flee(const player_type *p, int m_idx, const monster_type *m, const monster_race_type *r,
                        bool own_grid_forbidden)
{
    if (own_grid_forbidden)
        return true;
    if (m->target_distance > 25)
        return false;
    if (m->fear)
        return true;
    if (m->target_distance <= 5)
        return false;
    int64_t P = p->lev;
    int64_t M = (int16_t)(r->level * 3 / 2 + 25 + (m_idx & 8));
    if (M > P + 4)
        return false;
    if (M + 4 <= P)
        return true;
    // Worked in 64 bits: monster hit points run far past what 32 bits hold
    // once multiplied, and negative hit points must not wrap.
    int64_t mhp = p->mhp, chp = p->chp, hp = m->hp, max_hp = m->max_hp;
    return (P * mhp + 4 * chp) * max_hp > mhp * (M * max_hp + 4 * hp);
}

bool monster_should_flee(int Ind, int m_idx)
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX)
        return false;
    monster_type *m = &monster_list[m_idx];
    if (!m->r_idx)
        return false;
    level_cave cave = find_level_cave(&m->wpos);
    if (!cave || m->my >= MAX_HGT || m->mx >= MAX_WID)
        return false;
    const monster_race_type *r = monster_race_of(m);
    return should_flee(p, m_idx, m, r, !race_can_enter_feature(cave[m->my][m->mx].feature, r));
}

int choose_monster_moves(int Ind, int m_idx, int dirs[MONSTER_MOVES])
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX)
        return 0;
    monster_type *m = &monster_list[m_idx];
    if (!m->r_idx)
        return 0;
    level_cave cave = find_level_cave(&m->wpos);
    if (!cave || m->my >= MAX_HGT || m->mx >= MAX_WID)
        return 0;
    const monster_race_type *r = monster_race_of(m);
    return choose_monster_moves_in_turn(Ind, p, m_idx, m, r, cave,
                                        !race_can_enter_feature(cave[m->my][m->mx].feature, r), dirs);
}

namespace {

// A grid a search found, if any.
struct found_grid {
    bool found = false;
    int y = 0, x = 0;
};

// The searches of the movement choice, each kept out of line: most choices
// search nothing, and need not pay for their frames.

// A grid with no lasting effect the monster cannot bear, the rings searched
// in a direction drawn at random.
[[gnu::noinline]] found_grid bearable_grid(int m_idx, const monster_type *m, const monster_race_type *r,
                                           level_cave cave)
{
    found_grid f;
    int sy = rand_int(100) < 50 ? 1 : -1;
    int sx = rand_int(100) < 50 ? 1 : -1;
    auto bearable = [&](int row, int col) {
        bool open = has_floor(cave, row, col) || (r->flags2 & (RF2_PASS_WALL | RF2_KILL_WALL));
        return open && monster_can_bear_effect(m_idx, m, r, &cave[row][col]);
    };
    f.found = ring_search(m->my, m->mx, sy, sx, bearable, never_prefer, true, &f.y, &f.x);
    return f;
}

// A grid whose feature the race may stand on.
[[gnu::noinline]] found_grid standable_grid(const monster_type *m, const monster_race_type *r, level_cave cave)
{
    found_grid f;
    auto standable = [&](int row, int col) { return race_can_enter_feature(cave[row][col].feature, r); };
    f.found = ring_search(m->my, m->mx, 1, 1, standable, never_prefer, true, &f.y, &f.x);
    return f;
}

// The floor out of the player's line of fire farthest from him in the
// nearest ring that has one.
[[gnu::noinline]] found_grid hidden_from_player(const player_type *p, const monster_type *m, level_cave cave)
{
    found_grid f;
    auto hidden = [&](int row, int col) {
        return has_floor(cave, row, col) && !path_is_clear_in_cave(cave, row, col, p->py, p->px);
    };
    auto farther = [&](int row, int col, int krow, int kcol) {
        return approx_distance(row, col, p->py, p->px) > approx_distance(krow, kcol, p->py, p->px);
    };
    f.found = ring_search(m->my, m->mx, 1, 1, hidden, farther, false, &f.y, &f.x);
    return f;
}

// A pack animal's hiding place from a healthy player: floor far enough from
// him, reached by a straight walk, out of his view, the nearest to him in
// the nearest ring that has one.
[[gnu::noinline]] found_grid hiding_place_from(int Ind, const player_type *p, const monster_type *m,
                                               level_cave cave)
{
    found_grid f;
    int min = approx_distance(p->py, p->px, m->my, m->mx) * 3 / 4 + 2;
    // Every walk leaves by one of the eight grids around the monster:
    // with none of them open no grid can be a hiding place, and the
    // search, which draws nothing, is left out.
    walk_start start;
    if (!judge_walk_start(cave, m->my, m->mx, &start))
        return f;
    // The distance, read from no grid, is tested first; the straight
    // walk, which nearly always stops at its first grid, before the
    // player's view of the grid.
    auto hiding_place = [&](int row, int col) {
        return approx_distance(row, col, p->py, p->px) >= min && has_floor(cave, row, col) &&
               walk_reaches(cave, m->my, m->mx, row, col, &start) && !player_sees_grid(Ind, row, col);
    };
    auto nearer = [&](int row, int col, int krow, int kcol) {
        return approx_distance(row, col, p->py, p->px) < approx_distance(krow, kcol, p->py, p->px);
    };
    f.found = ring_search(m->my, m->mx, 1, 1, hiding_place, nearer, false, &f.y, &f.x);
    return f;
}

} // namespace

int choose_monster_moves_in_turn(int Ind, const player_type *p, int m_idx, monster_type *m,
                                 const monster_race_type *r, level_cave cave, bool own_grid_forbidden,
                                 int dirs[MONSTER_MOVES])
{
    int ty = p->py, tx = p->px;          // the reference grid
    int y = m->my - ty, x = m->mx - tx;  // the pseudo-target's offset
    bool done = false;
    bool to_step_5 = false, to_step_6 = false;
    int gy = 0, gx = 0;
    auto toward = [&](int row, int col) {
        y = m->my - row;
        x = m->mx - col;
    };

    if (r->flags1 & RF1_NEVER_MOVE) {
        done = true;
        m->last_adjacent_id = 0;
    } else {
        bool escaped = false;
        if (m->terrain_alarm & ALARM_EFFECT) {
            found_grid f = bearable_grid(m_idx, m, r, cave);
            if (f.found) {
                toward(f.y, f.x);
                done = true;
                m->last_adjacent_id = 0;
                escaped = true;
            }
        }
        if (!escaped && (m->terrain_alarm & ALARM_FEATURE)) {
            found_grid f = standable_grid(m, r, cave);
            if (f.found) {
                toward(f.y, f.x);
                done = true;
                m->last_adjacent_id = 0;
                to_step_6 = true;
            } else {
                to_step_5 = true;
            }
        }
    }

    if (!to_step_5 && !to_step_6) {
        if (should_flee(p, m_idx, m, r, own_grid_forbidden)) {
            found_grid f = hidden_from_player(p, m, cave);
            if (f.found) {
                toward(f.y, f.x);
            } else {
                y = -y;
                x = -x;
            }
            if (x == 0)
                x = rand_int(100) >= 50 ? -y : y;
            if (y == 0)
                y = rand_int(100) >= 50 ? -x : x;
            done = true;
            m->last_adjacent_id = 0;
            to_step_6 = true;
        } else if ((r->flags7 & RF7_AI_ANNOY) && approx_distance(m->my, m->mx, ty, tx) <= 4) {
            y = -y;
            x = -x;
            done = true;
            m->last_adjacent_id = 0;
            to_step_6 = true;
        } else if (keeps_distance_when_hurt(r) && chessboard_distance(m->my - p->py, m->mx - p->px) == 2 &&
                   p->pspeed > m->speed && rand_int(600) != 0 &&
                   (((int64_t)m->hp <= (int64_t)m->max_hp * 3 / 4 && p->chp > p->mhp * 4 / 5) ||
                    (m->hp < m->max_hp / 2 && (p->chp >= p->mhp / 5 || p->chp > 199))) &&
                   skilled_fighter(p) && m->last_adjacent_id == (int16_t)p->id &&
                   !has_strong_company(cave, m_idx, m)) {
            if (rand_int(100) != 0)
                return 0;
            bool first = rand_int(2) == 0;
            bool found = false;
            for (int row = m->my - 1; row <= m->my + 1; row++)
                for (int col = m->mx - 1; col <= m->mx + 1; col++) {
                    if ((row == m->my && col == m->mx) || !in_search_area(row, col))
                        continue;
                    int dy = std::abs(row - p->py), dx = std::abs(col - p->px);
                    if (!((dy == 2 && dx <= 1) || (dy <= 1 && dx == 2)))
                        continue;
                    if (first && found)
                        continue;
                    gy = row;
                    gx = col;
                    found = true;
                }
            if (!found)
                return 0;
            toward(gy, gx);
            done = true;
            to_step_6 = true;
        }
        if (done)
            to_step_6 = true;
    }

    if (!to_step_6) {
        bool decided = false;
        // The player's health, read from his record, is asked before his
        // grids.
        if ((r->flags1 & RF1_FRIENDS) && (r->flags3 & RF3_ANIMAL) &&
            !(r->flags2 & (RF2_PASS_WALL | RF2_KILL_WALL)) && p->chp > p->mhp * 3 / 4 &&
            shaken_player_outside_rooms(cave, p)) {
            found_grid f = hiding_place_from(Ind, p, m, cave);
            if (f.found) {
                toward(f.y, f.x);
                done = true;
                to_step_6 = true;
                decided = true;
            }
        }
        if (!decided && (r->flags2 & (RF2_TAKE_ITEM | RF2_KILL_ITEM)) && cave[m->my][m->mx].first_object &&
            rand_int(100) < 80) {
            const object_type *o = takeable_object(cave, m->my, m->mx);
            if (o && monster_may_take_object(r, o))
                return 0;
        }
        if (!decided && (r->flags2 & RF2_TAKE_ITEM) && rand_int(100) < 30) {
            for (int i = 0; i < 8; i++) {
                int c = (m_idx + i) & 7;
                int row = m->my + ddy[dir_cycle[c]], col = m->mx + ddx[dir_cycle[c]];
                if (!in_search_area(row, col) || !has_floor(cave, row, col) || cave[row][col].occupant)
                    continue;
                const object_type *o = takeable_object(cave, row, col);
                if (o && monster_may_take_object(r, o)) {
                    toward(row, col);
                    done = true;
                    to_step_6 = true;
                    decided = true;
                    break;
                }
            }
        }
        if (!decided && (r->flags1 & RF1_FRIENDS)) {
            for (int i = 0; i < 8; i++) {
                int c = (m_idx + i) & 7;
                int row = p->py + ddy[dir_cycle[c]], col = p->px + ddx[dir_cycle[c]];
                if (!in_search_area(row, col))
                    continue;
                ty = row;
                tx = col;
                if (row == m->my && col == m->mx) {
                    ty = p->py;
                    tx = p->px;
                    break;
                }
                if (has_floor(cave, row, col) && !cave[row][col].occupant)
                    break;
            }
            y = m->my - ty;
            x = m->mx - tx;
            done = true;
        }
    }

    // Waiting in line: a clever monster two grids from a faster, healthy
    // master of melee who fought it last turn waits for him to come.
    int ry = m->my - ty, rx = m->mx - tx;
    if (waits_in_line(r) && chessboard_distance(ry, rx) == 2 && p->pspeed > m->speed && rand_int(600) != 0 &&
        (((int64_t)m->hp <= (int64_t)m->max_hp * 3 / 5 && p->chp > p->mhp * 5 / 6) ||
         (m->hp < m->max_hp / 4 && p->chp >= p->mhp / 5)) &&
        skilled_fighter(p) && m->last_adjacent_id == (int16_t)p->id && (ry == 0 || rx == 0))
        return 0;

    if (!done) {
        int ax = std::abs(x), ay = std::abs(y);
        if (ax <= 1 && ay > 5 && path_is_clear_in_cave(cave, m->my, m->mx, ty, tx)) {
            x = sidestep_offset(x, ay);
            ax = ay / 2;
        }
        if (ay <= 1 && ax > 5 && path_is_clear_in_cave(cave, m->my, m->mx, ty, tx)) {
            y = sidestep_offset(y, ax);
            ay = ax / 2;
        }
    }

    return move_order(y, x, dirs);
}
