#include "world/panel_index.h"

#include "player/player.h"
#include "world/cave.h"
#include "world/level_util.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr int BLOCK_ROWS = (MAX_HGT + PANEL_BLOCK_ROWS - 1) / PANEL_BLOCK_ROWS;
constexpr int BLOCK_COLS = (MAX_WID + PANEL_BLOCK_COLS - 1) / PANEL_BLOCK_COLS;
constexpr int BLOCKS = BLOCK_ROWS * BLOCK_COLS;

// One level's masks, made from the level's list of players and their panels
// as they stood at the list's stamp and the panels' epoch.
struct level_panels_type {
    uint64_t stamp = 0;
    uint64_t epoch = 0;
    int words = 0;
    std::vector<uint64_t> masks;   // BLOCKS runs of words
};

uint64_t panels_epoch = 1;
std::unordered_map<uint64_t, level_panels_type> panels_by_level;
// The levels asked about are kept up to this many; past it they are all
// dropped and made again as they are asked for.
constexpr size_t MAX_LEVELS_KEPT = 1024;

uint64_t level_key(const worldpos *w)
{
    return ((uint64_t)(uint16_t)w->wz << 32) | ((uint64_t)(uint16_t)w->wy << 16) |
           (uint16_t)w->wx;
}

void build_masks(level_panels_type &e, const int16_t *on_level, int n)
{
    e.words = (n + 63) / 64;
    e.masks.assign((size_t)BLOCKS * e.words, 0);
    for (int k = 0; k < n; k++) {
        const player_type *p = player_at_index(on_level[k]);
        if (!p)
            continue;
        int r0 = std::max<int>(0, p->panel_row_min), r1 = std::min<int>(MAX_HGT - 1, p->panel_row_max);
        int c0 = std::max<int>(0, p->panel_col_min), c1 = std::min<int>(MAX_WID - 1, p->panel_col_max);
        if (r0 > r1 || c0 > c1)
            continue;
        uint64_t bit = 1ull << (k % 64);
        for (int br = r0 / PANEL_BLOCK_ROWS; br <= r1 / PANEL_BLOCK_ROWS; br++)
            for (int bc = c0 / PANEL_BLOCK_COLS; bc <= c1 / PANEL_BLOCK_COLS; bc++)
                e.masks[(size_t)(br * BLOCK_COLS + bc) * e.words + k / 64] |= bit;
    }
}

}  // namespace

const uint64_t *panel_viewers(const worldpos *wpos, int y, int x, const int16_t **on_level,
                              int *count)
{
    *on_level = players_on_level(wpos, count);
    if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return nullptr;
    // A monster's turn asks for its own level again and again.
    static uint64_t last_key = ~0ull;
    static level_panels_type *last = nullptr;
    uint64_t key = level_key(wpos);
    if (!last || key != last_key) {
        if (panels_by_level.size() >= MAX_LEVELS_KEPT && !panels_by_level.count(key))
            panels_by_level.clear();
        last = &panels_by_level[key];
        last_key = key;
    }
    level_panels_type &e = *last;
    uint64_t stamp = level_lists_stamp();
    if (e.stamp != stamp || e.epoch != panels_epoch || !stamp) {
        build_masks(e, *on_level, *count);
        e.stamp = stamp;
        e.epoch = panels_epoch;
    }
    int block = (y / PANEL_BLOCK_ROWS) * BLOCK_COLS + x / PANEL_BLOCK_COLS;
    return e.masks.data() + (size_t)block * e.words;
}

void player_panels_changed()
{
    panels_epoch++;
}
