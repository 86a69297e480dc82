// The game's fixed tables, built once at start-up before the world comes up:
// the thirteen data files in their fixed order, the object and monster lists,
// the shared inscriptions, the distance rings, the allocation tables by depth
// and the word list of the chat filter.
#pragma once

#include <cstdint>
#include <vector>

// Loads everything; returns only when all of it is there. Any failure stops
// the server with its message.
void init_game_data();

// The building-action and owner files: allocate, open, parse and close;
// every failure stops the server. 0.
int init_ba_info();
int init_ow_info();

// The run-long tables: the object and monster lists cleared, the shared
// strings with the standard inscriptions at 1 to 11, the distance rings. 0.
int init_other_arrays();

// The allocation tables of object kinds and monster races by level; stops
// the server with "No town objects!" or "No town monsters!". 0.
int init_alloc_tables();

// Reads the chat filter's word list from an open-able file name; a missing
// file leaves the list empty.
void read_swear_words(const char *path);

// One entry of an allocation table: an object kind or monster race at a
// level, with its chance (100 / rarity), the chance after the current filter
// and the working chance of a draw.
struct monster_alloc_type {
    int16_t index;
    int16_t level;
    uint8_t base_chance;
    uint8_t filtered_chance;
    uint8_t working_chance;
};

// Levels 0 to 255 of the allocation tables.
constexpr int ALLOC_LEVELS = 256;

// An entry of the first n of the table by their working chances (which sum
// to total, above 0): one draw, with 60 % a second and with 10 % a third, the
// deepest kept (the later on a tie).
int pick_alloc_entry(const monster_alloc_type *table, int n, int32_t total);

// The entries of a table whose chance is above 0, in the table's order, with
// their chances in a tree of partial sums: a weighted draw, or taking an
// entry out of the draws and putting it back, costs a few steps instead of a
// walk of the table. A round is one set of verdicts: each entry is put
// through the round's test at most once, when a draw first reaches it, and
// one that fails stays out of the draws until the next round.
struct alloc_chance_tree {
    int size = 0;
    std::vector<int16_t> entry;     // the table index of each slot
    std::vector<int16_t> level;     // its level
    std::vector<uint8_t> chance;    // its chance
    // The partial sums, from 1, over the slots padded with empty ones to a
    // power of two (span), so the way down needs no bound.
    std::vector<int32_t> sum;
    int span = 1;
    // The slots before the first table entry above each level.
    int32_t below[ALLOC_LEVELS] = {};
    uint32_t round = 0;
    std::vector<uint32_t> stamp;    // the round of each slot's verdict
    std::vector<uint8_t> passed;    // that verdict
    std::vector<int32_t> taken_out; // slots out of the draws this round
};

// Remakes the tree from the first count entries of the table by their base
// chances (filtered false) or their filtered chances, leaving out the entries
// whose index keep refuses (with keep given); starts a round.
void build_alloc_chance_tree(alloc_chance_tree *tree, const monster_alloc_type *table, int count,
                             bool filtered, bool (*keep)(int index) = nullptr);
// Starts a round: every entry is back in the draws, no verdict holds.
void begin_alloc_round(alloc_chance_tree *tree);

// An entry's verdict in a round; true lets its chance count.
typedef bool (*alloc_entry_test)(monster_alloc_type *entry, void *context);

// pick_alloc_entry's draws over the entries at or below the level (the first
// n entries, n up to the first entry above it), skipping those at level 0
// and below when skip_level_zero holds, where an entry's chance counts only
// when the test passes it; the test is asked at most once per entry and
// round, when a draw reaches the entry. The odds are those of putting every
// entry through the test first and drawing among those it passed. The table
// index, or -1 when no entry may be drawn.
int pick_alloc_entry_tested(alloc_chance_tree *tree, monster_alloc_type *table, int level,
                            bool skip_level_zero, alloc_entry_test test, void *context);

// While one lives (the making of one level), the game data (the race, ego
// and object kind tables and the allocation tables built from them) holds
// still, so what is worked out from it alone (the egos that fit each race,
// the race filters of the terrain, the kinds a filter surely refuses) may be
// kept until the last one ends.
struct game_data_fixed_scope {
    game_data_fixed_scope();
    ~game_data_fixed_scope();
    game_data_fixed_scope(const game_data_fixed_scope &) = delete;
    game_data_fixed_scope &operator=(const game_data_fixed_scope &) = delete;
};
// A number of its own for each outermost scope, 0 while none lives: what was
// kept under one number holds only while that number stands.
uint32_t game_data_fixed_serial();

// The allocation tables' builds so far: a copy made of a table stays right
// while the count and alloc_table_as_built hold.
extern uint32_t alloc_table_builds;
// Whether the table is one that the last init_alloc_tables made.
bool alloc_table_as_built(const monster_alloc_type *table);

// Sorted by level, within a level by index.
extern monster_alloc_type *object_alloc_table;
extern int16_t object_alloc_count;
extern monster_alloc_type *monster_alloc_table;
extern int16_t monster_alloc_count;

// Whether colours are sent.
extern uint8_t use_color;

// Every grid offset within distance 15 of a centre, ordered by distance;
// dist_count[d] is the number of offsets at distance d or less.
constexpr int DIST_MAX = 15;
constexpr int DIST_OFFSETS = 661;
extern int8_t dist_offset_y[DIST_OFFSETS];
extern int8_t dist_offset_x[DIST_OFFSETS];
extern int32_t dist_count[DIST_MAX + 1];

// The chat filter's words; the first record with an empty word ends the list.
struct swear_word_type {
    char word[32];
    int32_t level;
};
constexpr int SWEAR_WORDS = 30;
extern swear_word_type swear_words[SWEAR_WORDS];

