#include "world/panel_index.h"

#include "player/player.h"
#include "world/level_util.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace {

// The blocks a player's bit is set in: those his panel reaches into, or
// every block for a dungeon master.
struct placement_type {
    int16_t row_min = 0, row_max = -1, col_min = 0, col_max = -1;
    bool dm = false;
    bool operator==(const placement_type &) const = default;
};

placement_type placement_of(const player_type *p)
{
    return {p->panel_row_min, p->panel_row_max, p->panel_col_min, p->panel_col_max,
            p->admin_dm != 0};
}

// One level's masks, made from the level's list of players and their panels
// as they stood at the list's stamp and the panels' epoch.
struct level_panels_type {
    uint64_t key = 0;     // worldpos_key of the level
    uint64_t stamp = 0;
    uint64_t epoch = 0;
    // players_on_level's answer at the stamp: the lists stay where they
    // are until they are made again, which moves the stamp on.
    const int16_t *on_level = nullptr;
    int count = 0;
    int words = 0;
    std::vector<uint64_t> masks;   // PANEL_BLOCKS runs of words, then the members
    // The list the masks were made from, and the records in its slots: the
    // lists are made again every turn, mostly as they were.
    std::vector<int16_t> listed;
    std::vector<const player_type *> records;
    // Where each listed player's bit was set (see placement_of).
    std::vector<placement_type> placed;
};

// Sets (on) or clears the bit in the word of each block of the placement;
// words points at the player's word of the first block.
inline void mark_blocks(uint64_t *words, int stride, const placement_type &at, uint64_t bit, bool on)
{
    auto mark = [&](int b) {
        if (on)
            words[(size_t)b * stride] |= bit;
        else
            words[(size_t)b * stride] &= ~bit;
    };
    if (at.dm)
        for_each_panel_block(0, MAX_HGT - 1, 0, MAX_WID - 1, mark);
    else
        for_each_panel_block(at.row_min, at.row_max, at.col_min, at.col_max, mark);
}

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
// The entries of the levels asked about last, by a hash of their key: the
// monster pass goes from level to level at nearly every turn, and a look in
// the map costs more than the rest of the question. The map's entries stay
// where they are until it is cleared, which clears these too.
constexpr int RECENT_LEVELS = 256;
level_panels_type *recent_levels[RECENT_LEVELS];

// The slot of recent_levels for the key.
inline int recent_slot(uint64_t key)
{
    static_assert(RECENT_LEVELS == 256);
    return (int)((key * 0x9e3779b97f4a7c15ull) >> 56);
}

// The map's entry for the key, made when missing, and kept as the recent
// one of its slot. Out of line: the recent entries answer nearly always.
[[gnu::noinline]] level_panels_type &find_panels_of_level(uint64_t key)
{
    if (panels_by_level.size() >= MAX_LEVELS_KEPT && !panels_by_level.count(key)) {
        panels_by_level.clear();
        std::fill(std::begin(recent_levels), std::end(recent_levels), nullptr);
    }
    level_panels_type &e = panels_by_level[key];
    e.key = key;
    recent_levels[recent_slot(key)] = &e;
    return e;
}

inline level_panels_type &panels_of_level(uint64_t key)
{
    level_panels_type *recent = recent_levels[recent_slot(key)];
    if (recent && recent->key == key)
        return *recent;
    return find_panels_of_level(key);
}

void build_masks(level_panels_type &e, const int16_t *on_level, int n)
{
    // The list is in ascending order: its last index sets the words.
    e.words = n > 0 && on_level[n - 1] > 0 ? on_level[n - 1] / 64 + 1 : 0;
    e.masks.assign((size_t)(PANEL_BLOCKS + 1) * e.words, 0);
    e.listed.assign(on_level, on_level + n);
    e.records.resize((size_t)n);
    e.placed.assign((size_t)n, placement_type{});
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
        e.placed[k] = placement_of(p);
        mark_blocks(words, e.words, e.placed[k], bit, true);
    }
}

// The masks of the same players brought to their panels as they are now:
// a player's bit moves from the blocks it was set in to those it belongs
// in, for the players whose panel or dungeon-master flag has changed. Each
// bit is one player's, so the masks come out as build_masks makes them.
void move_masks(level_panels_type &e)
{
    int n = (int)e.listed.size();
    for (int k = 0; k < n; k++) {
        int i = e.listed[k];
        const player_type *p = e.records[k];
        if (i <= 0 || !p)
            continue;
        placement_type now = placement_of(p);
        if (now == e.placed[k])
            continue;
        uint64_t bit = 1ull << (i % 64);
        uint64_t *words = e.masks.data() + i / 64;
        mark_blocks(words, e.words, e.placed[k], bit, false);
        mark_blocks(words, e.words, now, bit, true);
        e.placed[k] = now;
    }
}

// The level's list asked for again (the lists are made again when stale),
// and its masks made again unless the panels are as they were and the list
// holds the same records in the same slots.
[[gnu::noinline]] void check_level_panels(level_panels_type &e, const worldpos *wpos)
{
    e.on_level = players_on_level(wpos, &e.count);
    uint64_t stamp = level_lists_stamp();
    if (!same_players(e, e.on_level, e.count))
        build_masks(e, e.on_level, e.count);
    else if (e.epoch != panels_epoch)
        move_masks(e);
    e.stamp = stamp;
    e.epoch = panels_epoch;
}

}  // namespace

bool panel_viewers(const worldpos *wpos, int y, int x, panel_viewers_type *v)
{
    v->words = 0;
    v->shown = v->members = nullptr;
    if (!in_cave(y, x)) {
        v->on_level = players_on_level(wpos, &v->count);
        return false;
    }
    // While the lists stand as they were when the level's masks were last
    // checked (the same stamp, which is never 0 for lists up to date) and no
    // panel has changed since, the list and the masks are those kept.
    level_panels_type &e = panels_of_level(worldpos_key(*wpos));
    uint64_t stamp = level_lists_stamp();
    if (!stamp || e.stamp != stamp || e.epoch != panels_epoch)
        check_level_panels(e, wpos);
    v->on_level = e.on_level;
    v->count = e.count;
    v->words = e.words;
    v->shown = e.masks.data() + (size_t)panel_block_of(y, x) * e.words;
    v->members = e.masks.data() + (size_t)PANEL_BLOCKS * e.words;
    return true;
}

void panel_viewers_changed()
{
    panels_epoch++;
}
