// What the world rules read of the terrain table, the dungeon kinds and the
// server options. The world reaches them only through these few functions,
// so the tables they read are filled in one place when the data files and
// the configuration are loaded.
#pragma once

#include "core/coverage.h"
#include "world/feature.h"

#include <cstdint>

constexpr int WORLD_FEATURE_COUNT = 256;

// Flag word of each terrain feature, indexed by feature number. The levels'
// sight bitmaps follow FF_FLOOR: whoever changes the flags while levels are
// in memory calls refresh_all_level_sight (world/cave.h) after.
extern uint32_t world_feature_flags[WORLD_FEATURE_COUNT];

// The feature shown in place of each feature, and the shimmer colours.
extern uint8_t world_feature_mimic[WORLD_FEATURE_COUNT];
extern uint8_t world_feature_shimmer[WORLD_FEATURE_COUNT][7];

// In line: placement and movement ask it at every grid they look at, the
// display for every grid it draws.
inline bool feature_has_flag(int feat, uint32_t flag)
{
    if (feat < 0 || feat >= WORLD_FEATURE_COUNT)
        return false;
    return (world_feature_flags[feat] & flag) != 0;
}
// A feature number is no flag: passing one (FEAT_FLOOR for FF_FLOOR) is refused.
bool feature_has_flag(int feat, int flag) = delete;
// The feature shown in place of feat (feat itself when none is set).
int feature_mimic(int feat);

// What the display reads of the trap kinds.
constexpr int WORLD_TRAP_KIND_COUNT = 256;
constexpr uint32_t TRAP_CHANGE = 0x8;   // the trap's colour follows the grid
extern uint8_t world_trap_color[WORLD_TRAP_KIND_COUNT];
extern uint32_t world_trap_flags[WORLD_TRAP_KIND_COUNT];
// A grid of this feature lets sight and projections pass.
// Read in place, without the call: every sight line of the monsters' target
// choice asks it for each grid it crosses, and every grid a level is given.
NO_COVERAGE inline bool feature_lets_sight_pass(int feat)
{
    return feat >= 0 && feat < WORLD_FEATURE_COUNT && (world_feature_flags[feat] & FF_FLOOR) != 0;
}
inline bool feature_is_permanent(int feat) { return feature_has_flag(feat, FF_PERMANENT); }

// What adddungeon takes from a dungeon kind.
struct world_dungeon_rule_type {
    uint16_t min_level;
    uint16_t max_level;
    uint32_t flags1;
    uint32_t flags2;
};

constexpr int WORLD_DUNGEON_KIND_COUNT = 256;
// The dungeon kind that only total winners may enter.
constexpr int DUNGEON_KIND_WINNERS = 6;
extern world_dungeon_rule_type world_dungeon_rules[WORLD_DUNGEON_KIND_COUNT];

// The rule of a dungeon kind, null for a kind number outside the table.
const world_dungeon_rule_type *world_dungeon_rule(int kind);

// The server options that the level utilities read.
struct world_options_type {
    int16_t town_x;          // sector column of the start town
    int16_t town_y;          // sector row of the start town
    int16_t henc_strictness;
    int8_t anti_arts_wild;   // true artifacts left behind in the wilderness vanish
    int8_t door_bump_open;   // walking into a locked door may open it with its key
};
extern world_options_type world_options;

// Fills every table above from the loaded terrain, trap and dungeon-kind files
// and from the configuration; start-up calls it once the data files are read.
void fill_world_tables();
