// The bonus calculation's per-stat tables; each has 38 entries indexed by
// stat_ind.
#pragma once

#include <cstdint>

constexpr int STAT_TABLE_SIZE = 38;

extern const uint8_t weight_limit_table[STAT_TABLE_SIZE];
