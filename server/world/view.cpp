#include "world/view.h"

#include "core/rand.h"
#include "core/message.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/level_gen.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/world_tables.h"
#include "player/pending.h"
#include "world/towns.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Terrain of a town sector.

bool on_level(const player_type *p, const worldpos *wpos)
{
    return p && p->wpos == *wpos;
}

bool floor_grid(level_cave cave, int y, int x)
{
    return in_cave(y, x) && feature_lets_sight_pass(cave[y][x].feature);
}

bool floor_has_flag(const worldpos *wpos, uint32_t flag)
{
    const stack_floor_type *f = find_stack_floor(wpos);
    return f && (f->flags & flag);
}

// The player's level size, kept inside the grid array whatever he was sent.
int level_hgt(const player_type *p)
{
    return std::clamp<int>(p->cur_hgt, 0, MAX_HGT);
}

int level_wid(const player_type *p)
{
    return std::clamp<int>(p->cur_wid, 0, MAX_WID);
}

bool memorable(const player_type *p, const grid_cell_type *c)
{
    if (!feature_lets_sight_pass(c->feature) || feature_has_flag(c->feature, FF_REMEMBER))
        return true;
    if (p->view_perma_grids && (c->info & CELL_GLOW))
        return true;
    return p->view_torch_grids && (c->info & CELL_LIT);
}

// Whether another player on the level lights the grid with his own light.
bool lit_by_other(int Ind, const worldpos *wpos, int y, int x)
{
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = player_at_index(i);
        if (i == Ind || !on_level(q, wpos))
            continue;
        if (q->cave_flag[y][x] & GRID_OWN_LIGHT)
            return true;
    }
    return false;
}

void redraw_for_level_players(const worldpos *wpos, int y, int x)
{
    redraw_grid_for_level(wpos, y, x);
}

// Forgets the seen marks of every object lying on the grid.
void forget_objects_on(player_type *p, const grid_cell_type *c)
{
    int o = c->first_object;
    for (int guard = 0; o > 0 && o < MAX_O_IDX && guard < MAX_O_IDX; guard++) {
        p->obj_vis[o] = 0;
        o = o_list[o].next_object;
    }
}

} // namespace

namespace {

// player_sees_grid for a player p who stands on the level cave, (y, x) inside it.
bool sees_grid(const player_type *p, level_cave cave, int y, int x)
{
    if (p->blind)
        return false;
    const grid_cell_type *c = &cave[y][x];
    uint8_t g = p->cave_flag[y][x];
    if ((c->info & CELL_LIT) && (g & GRID_IN_VIEW))
        return true;
    if (!(g & GRID_IN_VIEW) || !(c->info & CELL_GLOW))
        return false;
    if (feature_lets_sight_pass(c->feature))
        return true;
    // A wall lit by room light is seen only when the grid before it, on the
    // viewer's side, is lit as well: from inside the room, not from outside.
    int yy = y < p->py ? y + 1 : y > p->py ? y - 1 : y;
    int xx = x < p->px ? x + 1 : x > p->px ? x - 1 : x;
    return in_cave(yy, xx) && (cave[yy][xx].info & CELL_GLOW);
}

// remember_grid for a player p who stands on the level cave, (y, x) inside it.
void remember_seen_grid(player_type *p, level_cave cave, int y, int x)
{
    const grid_cell_type *c = &cave[y][x];
    int o = c->first_object;
    if (o > 0 && o < MAX_O_IDX && !p->obj_vis[o] && sees_grid(p, cave, y, x))
        p->obj_vis[o] = 1;
    if (p->cave_flag[y][x] & GRID_REMEMBERED)
        return;
    if (sees_grid(p, cave, y, x) && memorable(p, c))
        p->cave_flag[y][x] |= GRID_REMEMBERED;
}

} // namespace

bool player_sees_grid(int Ind, int y, int x)
{
    player_type *p = player_at_index(Ind);
    if (!p || p->blind || !in_cave(y, x))
        return false;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return false;
    return sees_grid(p, cave, y, x);
}

bool no_lite(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return true;
    if (p->admin_dm)
        return false;
    if (p->blind || !find_level_cave(&p->wpos))
        return true;
    return !player_sees_grid(Ind, p->py, p->px);
}

void remember_grid(int Ind, int y, int x)
{
    player_type *p = player_at_index(Ind);
    if (!p || !in_cave(y, x))
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    remember_seen_grid(p, cave, y, x);
}

void remember_grid_for_level(const worldpos *wpos, int y, int x)
{
    if (!find_level_cave(wpos))
        return;
    // In the monster pass, where every level change is announced, the
    // level's own list serves (a monster's digging or darkness reaches only
    // the few players of its level, not every record).
    if (level_player_copies_held()) {
        int n;
        const int16_t *on = players_on_level(wpos, &n);
        for (int k = 0; k < n; k++)
            if (on_level(player_at_index(on[k]), wpos))
                remember_grid(on[k], y, x);
        return;
    }
    for (int i = 1; i <= NumPlayers; i++)
        if (on_level(player_at_index(i), wpos))
            remember_grid(i, y, x);
}

void forget_grid_for_level(const worldpos *wpos, int y, int x)
{
    if (!find_level_cave(wpos) || !in_cave(y, x))
        return;
    if (level_player_copies_held()) {
        int n;
        const int16_t *on = players_on_level(wpos, &n);
        for (int k = 0; k < n; k++) {
            player_type *p = player_at_index(on[k]);
            if (on_level(p, wpos))
                p->cave_flag[y][x] &= (uint8_t)~GRID_REMEMBERED;
        }
        return;
    }
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = player_at_index(i);
        if (on_level(p, wpos))
            p->cave_flag[y][x] &= (uint8_t)~GRID_REMEMBERED;
    }
}

void clear_player_light(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave) {
        p->lite_n = 0;
        return;
    }
    for (int i = 0; i < p->lite_n; i++) {
        int y = p->lite_y[i], x = p->lite_x[i];
        if (!in_cave(y, x))
            continue;
        p->cave_flag[y][x] &= (uint8_t)~GRID_OWN_LIGHT;
        cave[y][x].info &= (uint16_t)~CELL_LIT;
        if (lit_by_other(Ind, &p->wpos, y, x))
            cave[y][x].info |= CELL_LIT;
        redraw_for_level_players(&p->wpos, y, x);
    }
    p->lite_n = 0;
}

namespace {

void light_grid(player_type *p, level_cave cave, int y, int x)
{
    if (!in_cave(y, x) || (p->cave_flag[y][x] & GRID_OWN_LIGHT) || p->lite_n >= LITE_MAX)
        return;
    cave[y][x].info |= CELL_LIT;
    p->cave_flag[y][x] |= GRID_OWN_LIGHT;
    p->lite_y[p->lite_n] = (uint8_t)y;
    p->lite_x[p->lite_n] = (uint8_t)x;
    p->lite_n++;
}

} // namespace

void recompute_player_light(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    int r1 = p->cur_lite, r2 = p->cur_lite2;
    int py = p->py, px = p->px;
    if (!in_cave(py, px))
        return;
    if (r1 < 1 && r2 < 1) {
        clear_player_light(Ind);
        redraw_grid(Ind, py, px);
        return;
    }

    // The old light becomes the scratch list, so that only the grids whose
    // light changed are drawn again.
    p->temp_n = 0;
    for (int i = 0; i < p->lite_n; i++) {
        int y = p->lite_y[i], x = p->lite_x[i];
        p->cave_flag[y][x] &= (uint8_t)~GRID_OWN_LIGHT;
        cave[y][x].info &= (uint16_t)~CELL_LIT;
        if (lit_by_other(Ind, &p->wpos, y, x))
            cave[y][x].info |= CELL_LIT;
        cave[y][x].info |= CELL_TEMP;
        if (p->temp_n < VIEW_MAX) {
            p->temp_y[p->temp_n] = (uint8_t)y;
            p->temp_x[p->temp_n] = (uint8_t)x;
            p->temp_n++;
        }
    }
    p->lite_n = 0;

    light_grid(p, cave, py, px);
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (dy || dx)
                light_grid(p, cave, py + dy, px + dx);

    if (r1 >= 2 || r2 >= 2) {
        if (floor_grid(cave, py + 1, px)) {
            light_grid(p, cave, py + 2, px);
            light_grid(p, cave, py + 2, px + 1);
            light_grid(p, cave, py + 2, px - 1);
        }
        if (floor_grid(cave, py - 1, px)) {
            light_grid(p, cave, py - 2, px);
            light_grid(p, cave, py - 2, px + 1);
            light_grid(p, cave, py - 2, px - 1);
        }
        if (floor_grid(cave, py, px + 1)) {
            light_grid(p, cave, py, px + 2);
            light_grid(p, cave, py + 1, px + 2);
            light_grid(p, cave, py - 1, px + 2);
        }
        if (floor_grid(cave, py, px - 1)) {
            light_grid(p, cave, py, px - 2);
            light_grid(p, cave, py + 1, px - 2);
            light_grid(p, cave, py - 1, px - 2);
        }
    }

    if (r1 >= 3 || r2 >= 3) {
        int rad = std::min(std::max(r1, r2), 10);
        if (floor_grid(cave, py + 1, px + 1))
            light_grid(p, cave, py + 2, px + 2);
        if (floor_grid(cave, py + 1, px - 1))
            light_grid(p, cave, py + 2, px - 2);
        if (floor_grid(cave, py - 1, px + 1))
            light_grid(p, cave, py - 2, px + 2);
        if (floor_grid(cave, py - 1, px - 1))
            light_grid(p, cave, py - 2, px - 2);
        int min_y = std::max(0, py - rad), max_y = std::min(level_hgt(p) - 1, py + rad);
        int min_x = std::max(0, px - rad), max_x = std::min(level_wid(p) - 1, px + rad);
        for (int y = min_y; y <= max_y; y++)
            for (int x = min_x; x <= max_x; x++) {
                int dy = std::abs(py - y), dx = std::abs(px - x);
                if (dy <= 2 && dx <= 2)
                    continue;
                if (approx_distance(py, px, y, x) > rad)
                    continue;
                if (p->cave_flag[y][x] & GRID_IN_VIEW)
                    light_grid(p, cave, y, x);
            }
    }

    for (int i = 0; i < p->lite_n; i++) {
        int y = p->lite_y[i], x = p->lite_x[i];
        if (cave[y][x].info & CELL_TEMP)
            continue;
        remember_grid_for_level(&p->wpos, y, x);
        redraw_for_level_players(&p->wpos, y, x);
    }
    for (int i = 0; i < p->temp_n; i++) {
        int y = p->temp_y[i], x = p->temp_x[i];
        cave[y][x].info &= (uint16_t)~CELL_TEMP;
        if (!(p->cave_flag[y][x] & GRID_OWN_LIGHT))
            redraw_for_level_players(&p->wpos, y, x);
    }
    p->temp_n = 0;
}

void clear_player_view(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    p->view_changes++;
    level_cave cave = find_level_cave(&p->wpos);
    for (int i = 0; i < p->view_n; i++) {
        int y = p->view_y[i], x = p->view_x[i];
        p->cave_flag[y][x] &= (uint8_t)~GRID_IN_VIEW;
        redraw_grid_of(Ind, p, cave, y, x);
    }
    p->view_n = 0;
}

namespace {

// The scan of what the player sees from his grid. Its state (his flags, the
// view list and its count, his grid) is held here rather than read from his
// record at every grid: the marks it writes are bytes, which could be any
// field of the record to the compiler, so every field read through the
// record would be read again after each of them. Floors are read from the
// level's sight bitmap, which holds each grid's FF_FLOOR.
struct view_scan {
    uint8_t (*flag)[MAX_WID];
    level_cave cave;
    uint8_t *view_y, *view_x;
    int n;   // the view's count so far
    int py, px;
    const worldpos *wpos;

    bool floor(int y, int x) const { return in_cave(y, x) && grid_lets_sight_pass(cave, y, x); }

    void mark(int y, int x)
    {
        uint8_t &g = flag[y][x];
        if ((g & GRID_IN_VIEW) || n >= VIEW_MAX)
            return;
        g |= GRID_IN_VIEW;
        view_y[n] = (uint8_t)y;
        view_x[n] = (uint8_t)x;
        n++;
    }

    bool seen_floor(int y, int x) const { return floor(y, x) && (flag[y][x] & GRID_IN_VIEW); }

    bool xtra(int y, int x) const { return in_cave(y, x) && (cave[y][x].info & CELL_XTRA); }

    // True when the grid blocks what lies behind it.
    bool check(int y, int x, int y1, int x1, int y2, int x2)
    {
        if (!in_cave(y, x))
            return false;
        bool see1 = seen_floor(y1, x1), see2 = seen_floor(y2, x2);
        if (!see1 && !see2)
            return true;
        bool wall = !grid_lets_sight_pass(cave, y, x);
        bool easy1 = see1 && xtra(y1, x1), easy2 = see2 && xtra(y2, x2);
        if (easy1 && easy2) {
            cave[y][x].info |= CELL_XTRA;
            mark(y, x);
            return wall;
        }
        if (easy1 || (see1 && see2) || wall) {
            mark(y, x);
            return wall;
        }
        if (has_line_of_sight(wpos, py, px, y, x)) {
            mark(y, x);
            return false;
        }
        return true;
    }

    // One straight run from the player; returns the distance it reached.
    int ray(int dy, int dx, int len)
    {
        int d = 1;
        for (; d <= len; d++) {
            int y = py + dy * d, x = px + dx * d;
            if (!in_cave(y, x))
                break;
            cave[y][x].info |= CELL_XTRA;
            mark(y, x);
            if (!grid_lets_sight_pass(cave, y, x))
                break;
        }
        return d;
    }
};

} // namespace

namespace {

// The scans kept for making again. A scan from the grid (py, px) with reach
// `full` reads nothing but the sight bitmap within `full` rows and columns
// of that grid, the player's in-view marks there, and the CELL_XTRA bits of
// the floors it has listed; it sets those marks and bits only on the grids
// it lists (while the list stays below VIEW_MAX; a full list stops marking,
// not setting). Outside a scan neither is set within reach of the player,
// save where something left one (a level's generation reserves rectangles
// with CELL_XTRA, a player's marks may come from elsewhere). So a scan made
// from the same grid with the same reaches, over the same bits of the
// bitmap, with no mark set within reach and no bit on a grid the first one
// listed, where the first read no bit set before it, lists the same grids
// in the same order: step by step it reads what the first read. The list
// of the first is given again, and sets the same marks. Kept by level, grid
// and reaches in sets of VIEW_MEMO_WAYS, the set's least recently used
// making room: 2,048 records of some 380 bytes, and their lists at two
// bytes a grid (a town view lists some 400 grids; at most VIEW_MAX), from
// 2.4 MiB in a crowded town to 7 MiB were every list full.
constexpr int VIEW_MEMO_SETS = 512;
constexpr int VIEW_MEMO_WAYS = 4;
constexpr int VIEW_MEMO_REACH = 20;   // the farthest reach kept
constexpr int VIEW_MEMO_ROWS = 2 * VIEW_MEMO_REACH + 1;

struct view_memo_type {
    level_cave cave = nullptr;
    int16_t py = -1, px = -1;
    int16_t full = 0, over = 0;
    uint64_t used = 0;                        // stamp of the last use, 0: empty
    uint64_t sight[VIEW_MEMO_ROWS];           // the bitmap within reach, a row a word
    std::vector<uint8_t> ys, xs;              // the grids' rows and columns, in the scan's order
};

std::vector<view_memo_type> view_memos;   // VIEW_MEMO_SETS * VIEW_MEMO_WAYS, made at first use
uint64_t view_memo_clock = 0;
uint64_t view_memo_reused = 0;

// The grids within reach of (py, px): rows r0..r1, columns c0..c1.
struct view_reach {
    int r0, r1, c0, c1;
};

view_reach reach_of(int py, int px, int full)
{
    return {std::max(0, py - full), std::min(MAX_HGT - 1, py + full), std::max(0, px - full),
            std::min(MAX_WID - 1, px + full)};
}

// The sight bits of columns c0..c1 (at most 64) of row y, column c0 lowest.
uint64_t sight_run(level_cave cave, int y, int c0, int c1)
{
    const uint64_t *row = level_sight_bits(cave) + y * SIGHT_ROW_WORDS;
    int w = c0 >> 6, b = c0 & 63, width = c1 - c0 + 1;
    uint64_t v = row[w] >> b;
    if (b && w + 1 < SIGHT_ROW_WORDS)
        v |= row[w + 1] << (64 - b);
    return width >= 64 ? v : v & ((1ull << width) - 1);
}

// Whether no in-view mark of the player is set within the reach.
bool no_marks_within(uint8_t (*flag)[MAX_WID], const view_reach &r)
{
    // Eight marks at a time.
    uint64_t marks = 0;
    int len = r.c1 - r.c0 + 1;
    for (int y = r.r0; y <= r.r1; y++) {
        const uint8_t *f = flag[y] + r.c0;
        int k = 0;
        for (; k + 8 <= len; k += 8) {
            uint64_t w;
            std::memcpy(&w, f + k, sizeof w);
            marks |= w;
        }
        for (; k < len; k++)
            marks |= f[k];
    }
    return !(marks & (GRID_IN_VIEW * 0x0101010101010101ull));
}

// The grids within the reach whose CELL_XTRA bit is set, into at (at most
// max); false when there are more.
bool bits_within(level_cave cave, const view_reach &r, uint16_t *at, int max, int *count)
{
    *count = 0;
    for (int y = r.r0; y <= r.r1; y++)
        for (int x = r.c0; x <= r.c1; x++)
            if (cave[y][x].info & CELL_XTRA) {
                if (*count >= max)
                    return false;
                at[(*count)++] = (uint16_t)(y << 8 | x);
            }
    return true;
}

view_memo_type *view_memo_set(level_cave cave, int py, int px, int full)
{
    if (view_memos.empty())
        view_memos.resize((size_t)VIEW_MEMO_SETS * VIEW_MEMO_WAYS);
    uint64_t h = (uint64_t)(uintptr_t)cave * 0x9E3779B97F4A7C15ull ^
                 (uint64_t)(py * MAX_WID + px) * 0xC2B2AE3D27D4EB4Full ^ (uint64_t)full;
    h ^= h >> 29;
    return &view_memos[(size_t)(h % VIEW_MEMO_SETS) * VIEW_MEMO_WAYS];
}

void scan_view(player_type *p, level_cave cave, uint8_t (*flag)[MAX_WID], int py, int px, int full,
               int over);

} // namespace

uint64_t view_scans_reused()
{
    return view_memo_reused;
}

void recompute_player_view(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    p->view_changes++;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    int py = p->py, px = p->px;
    if (!in_cave(py, px))
        return;

    int full = 20, over = 30;
    if (p->view_reduce_view && p->wpos.wz == 0 && worldpos_in_world(&p->wpos) &&
        wild_grid[p->wpos.wy][p->wpos.wx].terrain == TERRAIN_TOWN) {
        full = 10;
        over = 15;
    }

    uint8_t (*flag)[MAX_WID] = p->cave_flag;
    int old_n = std::clamp<int>(p->view_n, 0, VIEW_MAX);
    std::copy(p->view_y, p->view_y + old_n, p->temp_y);
    std::copy(p->view_x, p->view_x + old_n, p->temp_x);
    for (int i = 0; i < old_n; i++) {
        int y = p->temp_y[i], x = p->temp_x[i];
        flag[y][x] &= (uint8_t)~GRID_IN_VIEW;
        cave[y][x].info |= CELL_TEMP;
    }
    p->temp_n = (int16_t)old_n;

    // A scan kept from this grid over the same terrain is given again, when
    // no mark is left within reach and none of its grids has the bit set.
    view_memo_type *set = nullptr, *kept = nullptr;
    view_reach reach = reach_of(py, px, full);
    uint64_t sight[VIEW_MEMO_ROWS];
    if (full <= VIEW_MEMO_REACH && no_marks_within(flag, reach)) {
        for (int y = reach.r0; y <= reach.r1; y++)
            sight[y - reach.r0] = sight_run(cave, y, reach.c0, reach.c1);
        size_t rows = (size_t)(reach.r1 - reach.r0 + 1);
        set = view_memo_set(cave, py, px, full);
        for (int w = 0; w < VIEW_MEMO_WAYS && !kept; w++) {
            view_memo_type &m = set[w];
            if (!m.used || m.cave != cave || m.py != py || m.px != px || m.full != full ||
                m.over != over || std::memcmp(m.sight, sight, rows * sizeof(uint64_t)) != 0)
                continue;
            // Its marks are set as its grids' bits are read. No mark was set
            // within reach, where a scan lists its grids (each once), so a
            // list refused for a bit has its marks taken off again, leaving
            // every mark as it was.
            uint16_t bits = 0;
            const uint8_t *ys = m.ys.data(), *xs = m.xs.data();
            int n = (int)m.ys.size();
            for (int i = 0; i < n; i++) {
                bits |= cave[ys[i]][xs[i]].info;
                flag[ys[i]][xs[i]] |= GRID_IN_VIEW;
            }
            if (!(bits & CELL_XTRA)) {
                kept = &m;
                break;
            }
            for (int i = 0; i < n; i++)
                flag[ys[i]][xs[i]] &= (uint8_t)~GRID_IN_VIEW;
        }
    }
    if (kept) {
        kept->used = ++view_memo_clock;
        view_memo_reused++;
        int n = (int)kept->ys.size();
        std::memcpy(p->view_y, kept->ys.data(), (size_t)n);
        std::memcpy(p->view_x, kept->xs.data(), (size_t)n);
        p->view_n = (int16_t)n;
    } else {
        // A scan is kept when no bit set before it lay on a grid it listed:
        // it read none of them.
        constexpr int MAX_BITS = VIEW_MEMO_ROWS * VIEW_MEMO_ROWS;
        uint16_t bits_at[MAX_BITS];
        int bits = 0;
        bool keep = set && bits_within(cave, reach, bits_at, MAX_BITS, &bits);
        scan_view(p, cave, flag, py, px, full, over);
        for (int k = 0; k < bits && keep; k++)
            keep = !(flag[bits_at[k] >> 8][bits_at[k] & 0xFF] & GRID_IN_VIEW);
        if (keep && p->view_n < VIEW_MAX) {
            view_memo_type *room = &set[0];
            for (int w = 1; w < VIEW_MEMO_WAYS; w++)
                if (set[w].used < room->used)
                    room = &set[w];
            room->cave = cave;
            room->py = (int16_t)py;
            room->px = (int16_t)px;
            room->full = (int16_t)full;
            room->over = (int16_t)over;
            room->used = ++view_memo_clock;
            std::memcpy(room->sight, sight, sizeof sight);
            room->ys.assign(p->view_y, p->view_y + p->view_n);
            room->xs.assign(p->view_x, p->view_x + p->view_n);
        }
    }
    int view_n = p->view_n;

    // A kept list has no CELL_XTRA bit to clear.
    bool scanned = !kept;
    for (int i = 0; i < view_n; i++) {
        int y = p->view_y[i], x = p->view_x[i];
        if (scanned)
            cave[y][x].info &= (uint16_t)~CELL_XTRA;
        if (cave[y][x].info & CELL_TEMP)
            continue;
        remember_seen_grid(p, cave, y, x);
        redraw_grid_of(Ind, p, cave, y, x);
    }

    bool forget = floor_has_flag(&p->wpos, LF_FORGET);
    for (int i = 0; i < old_n; i++) {
        int y = p->temp_y[i], x = p->temp_x[i];
        cave[y][x].info &= (uint16_t)~CELL_TEMP;
        if (flag[y][x] & GRID_IN_VIEW)
            continue;
        if (forget) {
            flag[y][x] &= (uint8_t)~GRID_REMEMBERED;
            forget_objects_on(p, &cave[y][x]);
        }
        redraw_grid_of(Ind, p, cave, y, x);
    }
    p->temp_n = 0;
}

namespace {

// The scan itself, from (py, px), into the player's view list and marks.
void scan_view(player_type *p, level_cave cave, uint8_t (*flag)[MAX_WID], int py, int px, int full,
               int over)
{
    view_scan v{flag, cave, p->view_y, p->view_x, 0, py, px, &p->wpos};
    cave[py][px].info |= CELL_XTRA;
    v.mark(py, px);

    int diag = full * 2 / 3;
    v.ray(1, 1, diag);
    v.ray(1, -1, diag);
    v.ray(-1, 1, diag);
    v.ray(-1, -1, diag);

    int south = v.ray(1, 0, full);
    int north = v.ray(-1, 0, full);
    int east = v.ray(0, 1, full);
    int west = v.ray(0, -1, full);
    int se = south, sw = south, ne = north, nw = north;
    int es = east, en = east, ws = west, wn = west;

    for (int n = 1; n <= over / 2; n++) {
        int z = over - n - n;
        if (z > full - n)
            z = full - n;
        while (z + n + (n / 2) > full)
            z--;
        int ypn = py + n, ymn = py - n, xpn = px + n, xmn = px - n;

        // Each strip runs outward from the diagonal; a blocked grid at the
        // strip's current limit ends it, and the limit shrinks to the last
        // open grid for the strips further out.
        auto strip = [&](int &limit, int m, auto grid) {
            int k = n;
            for (int d = 1; d <= m; d++) {
                if (grid(d)) {
                    if (n + d >= limit)
                        break;
                } else {
                    k = n + d;
                }
            }
            limit = k + 1;
        };

        if (ypn < MAX_HGT - 1) {
            int m = std::min(z, MAX_HGT - 1 - ypn);
            if (xpn < MAX_WID && n < se)
                strip(se, m, [&](int d) { return v.check(ypn + d, xpn, ypn + d - 1, xpn - 1, ypn + d - 1, xpn); });
            if (xmn >= 0 && n < sw)
                strip(sw, m, [&](int d) { return v.check(ypn + d, xmn, ypn + d - 1, xmn + 1, ypn + d - 1, xmn); });
        }
        if (ymn > 0) {
            int m = std::min(z, ymn);
            if (xpn < MAX_WID && n < ne)
                strip(ne, m, [&](int d) { return v.check(ymn - d, xpn, ymn - d + 1, xpn - 1, ymn - d + 1, xpn); });
            if (xmn >= 0 && n < nw)
                strip(nw, m, [&](int d) { return v.check(ymn - d, xmn, ymn - d + 1, xmn + 1, ymn - d + 1, xmn); });
        }
        if (xpn < MAX_WID - 1) {
            int m = std::min(z, MAX_WID - 1 - xpn);
            if (ypn < MAX_HGT && n < es)
                strip(es, m, [&](int d) { return v.check(ypn, xpn + d, ypn - 1, xpn + d - 1, ypn, xpn + d - 1); });
            if (ymn >= 0 && n < en)
                strip(en, m, [&](int d) { return v.check(ymn, xpn + d, ymn + 1, xpn + d - 1, ymn, xpn + d - 1); });
        }
        if (xmn > 0) {
            int m = std::min(z, xmn);
            if (ypn < MAX_HGT && n < ws)
                strip(ws, m, [&](int d) { return v.check(ypn, xmn - d, ypn - 1, xmn - d + 1, ypn, xmn - d + 1); });
            if (ymn >= 0 && n < wn)
                strip(wn, m, [&](int d) { return v.check(ymn, xmn - d, ymn + 1, xmn - d + 1, ymn, xmn - d + 1); });
        }
    }
    p->view_n = (int16_t)v.n;
}

} // namespace

void map_area(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || floor_has_flag(&p->wpos, LF_NO_MAGIC_MAP))
        return;
    int y1 = std::max(1, p->panel_row_min - rand_int(10) - 1);
    int y2 = std::min(level_hgt(p) - 2, p->panel_row_max + rand_int(10) + 1);
    int x1 = std::max(1, p->panel_col_min - rand_int(20) - 1);
    int x2 = std::min(level_wid(p) - 2, p->panel_col_max + rand_int(20) + 1);
    auto is_wall = [](int f) {
        if (f == 189 || f == 202)
            return true;
        return !(f <= 47 || f == 188) && feature_has_flag(f, FF_WALL);
    };
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) {
            int f = cave[y][x].feature;
            if (is_wall(f))
                continue;
            if (!feature_lets_sight_pass(f) || feature_has_flag(f, FF_REMEMBER))
                p->cave_flag[y][x] |= GRID_REMEMBERED;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    if (is_wall(cave[y + dy][x + dx].feature))
                        p->cave_flag[y + dy][x + dx] |= GRID_REMEMBERED;
        }
    p->redraw |= PR_MAP;
    p->window |= PW_MAP;
}

void wiz_lite(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || floor_has_flag(&p->wpos, LF_NO_MAGIC_MAP))
        return;
    bool perma = p->view_perma_grids && !p->view_torch_grids;
    // The objects of the inner grids are seen; the inner grids and every
    // grid beside one (the whole level) are lit and remembered. Each grid is
    // visited once.
    int hgt = level_hgt(p), wid = level_wid(p);
    for (int y = 0; hgt >= 3 && wid >= 3 && y < hgt; y++)
        for (int x = 0; x < wid; x++) {
            grid_cell_type *c = &cave[y][x];
            if (y > 0 && y < hgt - 1 && x > 0 && x < wid - 1) {
                int o = c->first_object;
                if (o > 0 && o < MAX_O_IDX)
                    p->obj_vis[o] = 1;
            }
            c->info |= CELL_GLOW;
            if (!feature_lets_sight_pass(c->feature) || feature_has_flag(c->feature, FF_REMEMBER) ||
                perma)
                p->cave_flag[y][x] |= GRID_REMEMBERED;
        }
    p->update |= PU_REFRESH_MONSTERS;
    p->redraw |= PR_MAP;
    p->window |= PW_MAP;
}

void wiz_lite_extra(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    for (int y = 0; y < level_hgt(p); y++)
        for (int x = 0; x < level_wid(p); x++)
            cave[y][x].info |= CELL_MARK | CELL_GLOW;
    wiz_lite(Ind);
}

void wiz_dark(int Ind)
{
    player_type *caster = player_at_index(Ind);
    if (!caster)
        return;
    worldpos wpos = caster->wpos;
    level_cave cave = find_level_cave(&wpos);
    if (!cave)
        return;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = player_at_index(i);
        if (!on_level(p, &wpos))
            continue;
        object_type *light = &p->inventory[INVEN_LITE];
        if (light->k_idx && light->sval <= 1 && !light->name3) {
            msg_print(i, "Your light suddenly empties.");
            light->timeout = 0;
        }
        for (int y = 0; y < level_hgt(p); y++)
            for (int x = 0; x < level_wid(p); x++) {
                p->cave_flag[y][x] &= (uint8_t)~GRID_REMEMBERED;
                cave[y][x].info &= (uint16_t)~CELL_GLOW;
                int o = cave[y][x].first_object;
                if (o > 0 && o < MAX_O_IDX)
                    p->obj_vis[o] = 0;
            }
        p->update |= PU_FORGET_VIEW | PU_FORGET_LIGHT | PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_MONSTERS;
        p->redraw |= PR_MAP;
        p->window |= PW_MAP;
    }
}

void cave_set_feat(const worldpos *wpos, int y, int x, int feat)
{
    level_cave cave = find_level_cave(wpos);
    if (!cave || y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2)
        return;
    if (feat < 0 || feat >= WORLD_FEATURE_COUNT)
        return;
    grid_cell_type *c = &cave[y][x];
    if (feat == FEAT_GLYPH) {
        // A glyph of warding is laid only on open ground, never in the start
        // town nor on Valinor.
        if (wpos->wz == 0 && wpos->wx == world_options.town_x && wpos->wy == world_options.town_y)
            return;
        if (wpos->wz == 1 && worldpos_depth(wpos) == VALINOR_DEPTH)
            return;
        static const int allowed[] = {FEAT_NONE,   FEAT_FLOOR,   FEAT_DIRT,  FEAT_GRASS,      FEAT_ICE,
                                      FEAT_GRAVEL, FEAT_CINDERS, FEAT_MARSH, FEAT_TOWER_FLOOR};
        if (std::find(std::begin(allowed), std::end(allowed), c->feature) == std::end(allowed))
            return;
    }
    set_grid_feature(cave, y, x, feat);
    if (generating_level)
        return;
    for (int i = 1; i <= NumPlayers; i++) {
        if (!on_level(player_at_index(i), wpos))
            continue;
        remember_grid(i, y, x);
        redraw_grid(i, y, x);
    }
}
