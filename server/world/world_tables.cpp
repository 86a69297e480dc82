/*
 * Holds the world's own copies of terrain, trap, dungeon-kind and option data, which
 * fill_world_tables takes from the loaded files and cfg and the lookups read by number. Later
 * changes to the sources show here only after another fill.
 */
#include "world/world_tables.h"

#include "world/cave.h"

#include "data/config.h"
#include "data/info_terrain.h"

#include <cstring>

// All zero until the first fill, so before it no feature has a flag and none lets sight pass.
uint32_t world_feature_flags[WORLD_FEATURE_COUNT];
uint8_t world_feature_mimic[WORLD_FEATURE_COUNT];
uint8_t world_feature_shimmer[WORLD_FEATURE_COUNT][7];
uint8_t world_trap_color[WORLD_TRAP_KIND_COUNT];
uint32_t world_trap_flags[WORLD_TRAP_KIND_COUNT];
world_dungeon_rule_type world_dungeon_rules[WORLD_DUNGEON_KIND_COUNT];

// The compiled-in defaults of the options until the configuration is read.
world_options_type world_options = {32, 32, 3, 1, 0};

const world_dungeon_rule_type *world_dungeon_rule(int kind)
{
    // Null means outside the table only: a number past the loaded kinds still gets a record, which
    // is all zero if nothing ever filled it.
    if (kind < 0 || kind >= WORLD_DUNGEON_KIND_COUNT)
        return nullptr;
    return &world_dungeon_rules[kind];
}

// 0 means no mimic set: the feature shows as itself.
int feature_mimic(int feat)
{
    if (feat < 0 || feat >= WORLD_FEATURE_COUNT)
        return 0;
    // One step only: the mimic's own mimic is not followed.
    return world_feature_mimic[feat] ? world_feature_mimic[feat] : feat;
}

void fill_world_tables()
{
    if (f_info && f_head) {
        // The smaller count wins, so surplus records in the file are ignored and entries past a
        // short file keep their values.
        uint32_t n = f_head->max_records < (uint32_t)WORLD_FEATURE_COUNT ? f_head->max_records
                                                                         : WORLD_FEATURE_COUNT;
        for (uint32_t i = 0; i < n; i++) {
            world_feature_flags[i] = f_info[i].flags;
            world_feature_mimic[i] = f_info[i].mimic;
            std::memcpy(world_feature_shimmer[i], f_info[i].shimmer_colors, 7);
        }
    }
    if (tr_info && tr_head) {
        uint32_t n = tr_head->max_records < (uint32_t)WORLD_TRAP_KIND_COUNT ? tr_head->max_records
                                                                            : WORLD_TRAP_KIND_COUNT;
        for (uint32_t i = 0; i < n; i++) {
            world_trap_color[i] = tr_info[i].color;
            world_trap_flags[i] = tr_info[i].flags;
        }
    }
    if (d_info) {
        int n = max_d_idx < WORLD_DUNGEON_KIND_COUNT ? max_d_idx : WORLD_DUNGEON_KIND_COUNT;
        for (int i = 0; i < n; i++) {
            world_dungeon_rule_type &r = world_dungeon_rules[i];
            // A negative level becomes 0; cast straight to uint16_t, -1 would turn into 65535.
            r.min_level = (uint16_t)(d_info[i].min_level < 0 ? 0 : d_info[i].min_level);
            r.max_level = (uint16_t)(d_info[i].max_level < 0 ? 0 : d_info[i].max_level);
            r.flags1 = d_info[i].flags1;
            r.flags2 = d_info[i].flags2;
        }
    }
    world_options.town_x = cfg.town_x;
    world_options.town_y = cfg.town_y;
    world_options.henc_strictness = cfg.henc_strictness;
    world_options.anti_arts_wild = cfg.anti_arts_wild;
    world_options.door_bump_open = cfg.door_bump_open;
    // Levels already in memory see through their grids by the new flags.
    refresh_all_level_sight();
}
