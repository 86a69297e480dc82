/*
 * Pins chosen rows of the level-to-speed and speed-to-energy tables, so a change to either shows
 * up, along with out-of-range levels and the rising order of the energies.
 */
#include "core/speed_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(SpeedTables, LevelSpeedRows)
{
    const std::pair<int, int> rows[] = {{0, 75}, {1, 90}, {11, 100}, {12, 100}, {15, 100}, {16, 101},
                                        {50, 135}, {51, 137}, {54, 140}, {55, 142}, {57, 144},
                                        {58, 146}, {85, 200}, {86, 200}, {409, 200}};
    for (auto &r : rows)
        EXPECT_EQ(level_speed_table[r.first], r.second) << r.first;
    EXPECT_EQ(5 * level_speed(0), 375);
    // Levels outside the table are clamped: -4 gives the 75 of row 0, and 5000 gives 200.
    EXPECT_EQ(level_speed(-4), 75);
    EXPECT_EQ(level_speed(5000), 200);
}

TEST(SpeedTables, EnergyBySpeed)
{
    const std::pair<int, int> rows[] = {{0, 1}, {69, 1}, {70, 2}, {86, 2}, {87, 3}, {95, 4}, {100, 5},
                                        {104, 6}, {107, 7}, {108, 8}, {110, 10}, {154, 54}, {155, 54},
                                        {157, 55}, {158, 56}, {159, 57}, {161, 58}, {162, 59},
                                        {166, 63}, {167, 63}, {168, 64}, {169, 64}, {199, 79},
                                        {200, 80}, {255, 80}};
    for (auto &r : rows)
        EXPECT_EQ(speed_energy_table[r.first], r.second) << r.first;
    // Starts at 1 because each entry is compared with the one before; equal neighbours are
    // allowed.
    for (int s = 1; s < 256; s++)
        ASSERT_GE(speed_energy_table[s], speed_energy_table[s - 1]);
}

} // namespace
