#include "world/world_tables.h"

uint32_t world_feature_flags[WORLD_FEATURE_COUNT];
uint8_t world_feature_mimic[WORLD_FEATURE_COUNT];
uint8_t world_feature_shimmer[WORLD_FEATURE_COUNT][7];
uint8_t world_trap_color[WORLD_TRAP_KIND_COUNT];
uint32_t world_trap_flags[WORLD_TRAP_KIND_COUNT];
world_dungeon_rule_type world_dungeon_rules[WORLD_DUNGEON_KIND_COUNT];

// The compiled-in defaults of the options until the configuration is read.
world_options_type world_options = {32, 32, 3, 1, 0};

bool feature_has_flag(int feat, uint32_t flag)
{
    if (feat < 0 || feat >= WORLD_FEATURE_COUNT)
        return false;
    return (world_feature_flags[feat] & flag) != 0;
}

const world_dungeon_rule_type *world_dungeon_rule(int kind)
{
    if (kind < 0 || kind >= WORLD_DUNGEON_KIND_COUNT)
        return nullptr;
    return &world_dungeon_rules[kind];
}

// 0 means no mimic set: the feature shows as itself.
int feature_mimic(int feat)
{
    if (feat < 0 || feat >= WORLD_FEATURE_COUNT)
        return 0;
    return world_feature_mimic[feat] ? world_feature_mimic[feat] : feat;
}
