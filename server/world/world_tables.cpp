#include "world/world_tables.h"

uint32_t world_feature_flags[WORLD_FEATURE_COUNT];
world_dungeon_rule_type world_dungeon_rules[WORLD_DUNGEON_KIND_COUNT];

// The compiled-in defaults of the options until the configuration is read.
world_options_type world_options = {32, 32, 3, 1};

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
