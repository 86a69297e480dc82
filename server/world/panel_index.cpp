#include "world/panel_index.h"

#include "player/player.h"
#include "world/level_util.h"

#include <unordered_map>
#include <vector>

namespace {

// One level's masks, made from the level's list of players and their panels
// as they stood at the list's stamp and the panels' epoch.
struct level_panels_type {
    uint64_t stamp = 0;
    uint64_t epoch = 0;
    int words = 0;
    std::vector<uint64_t> masks;   // PANEL_BLOCKS runs of words, then the members
    // The list the masks were made from, and the records in its slots: the
    // lists are made again every turn, mostly as they were.
    std::vector<int16_t> listed;
    std::vector<const player_type *> records;
};

// Whether the masks were made from this list of these records.
bool same_players(const level_panels_type &e, const int16_t *on_level, int n)
{
    if ((int)e.listed.size() != n)
        return false;
    for (int k = 0; k < n; k++)
        if (e.listed[k] != on_level[k] || e.records[k] != player_at_index(on_level[k]))
            return false;
    return true;
}

uint64_t panels_epoch = 1;
std::unordered_map<uint64_t, level_panels_type> panels_by_level;
// The levels asked about are kept up to this many; past it they are all
// dropped and made again as they are asked for.
constexpr size_t MAX_LEVELS_KEPT = 1024;

void build_masks(level_panels_type &e, const int16_t *on_level, int n)
{
    // The list is in ascending order: its last index sets the words.
    e.words = n > 0 && on_level[n - 1] > 0 ? on_level[n - 1] / 64 + 1 : 0;
    e.masks.assign((size_t)(PANEL_BLOCKS + 1) * e.words, 0);
    e.listed.assign(on_level, on_level + n);
    e.records.resize((size_t)n);
    for (int k = 0; k < n; k++) {
        int i = on_level[k];
        const player_type *p = player_at_index(i);
        e.records[k] = p;
        if (i <= 0)
            continue;
        uint64_t bit = 1ull << (i % 64);
        uint64_t *words = e.masks.data() + i / 64;
        words[(size_t)PANEL_BLOCKS * e.words] |= bit;
        if (!p)
            continue;
        if (p->admin_dm)
            for_each_panel_block(0, MAX_HGT - 1, 0, MAX_WID - 1,
                                 [&](int b) { words[(size_t)b * e.words] |= bit; });
        else
            for_each_panel_block(p->panel_row_min, p->panel_row_max, p->panel_col_min,
                                 p->panel_col_max,
                                 [&](int b) { words[(size_t)b * e.words] |= bit; });
    }
}

}  // namespace

bool panel_viewers(const worldpos *wpos, int y, int x, panel_viewers_type *v)
{
    v->on_level = players_on_level(wpos, &v->count);
    v->words = 0;
    v->shown = v->members = nullptr;
    if (!in_cave(y, x))
        return false;
    // A monster's turn asks for its own level again and again.
    static uint64_t last_key = ~0ull;
    static level_panels_type *last = nullptr;
    uint64_t key = worldpos_key(*wpos);
    if (!last || key != last_key) {
        if (panels_by_level.size() >= MAX_LEVELS_KEPT && !panels_by_level.count(key))
            panels_by_level.clear();
        last = &panels_by_level[key];
        last_key = key;
    }
    level_panels_type &e = *last;
    uint64_t stamp = level_lists_stamp();
    if (e.stamp != stamp || e.epoch != panels_epoch || !stamp) {
        if (e.epoch != panels_epoch || !same_players(e, v->on_level, v->count))
            build_masks(e, v->on_level, v->count);
        e.stamp = stamp;
        e.epoch = panels_epoch;
    }
    v->words = e.words;
    v->shown = e.masks.data() + (size_t)panel_block_of(y, x) * e.words;
    v->members = e.masks.data() + (size_t)PANEL_BLOCKS * e.words;
    return true;
}

void panel_viewers_changed()
{
    panels_epoch++;
}
