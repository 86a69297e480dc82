#include "player/bonuses.h"

const uint8_t weight_limit_table[STAT_TABLE_SIZE] = {
    4,  5,  6,  7,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 30, 35, 40,
    45, 50, 55, 60, 65, 70, 80, 80, 80, 80, 80, 90, 90, 90, 90, 90, 100, 100, 100,
};
