#include "core/rand.h"
#include "support/rand_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(Rand, QuickModeSequenceFromZero)
{
    rand_state_saver keep;
    Rand_quick = 1;
    Rand_value = 0;
    EXPECT_EQ(rand_int(100), 0);
    EXPECT_EQ(Rand_value, 12345u);
    int expected[] = {82, 65, 83, 5, 75, 24, 80};
    for (int e : expected)
        EXPECT_EQ(rand_int(100), e);
    EXPECT_EQ(Rand_value, 3441282840u);
}

TEST(Rand, TableModeSequenceFromSeed)
{
    rand_state_saver keep;
    Rand_quick = 0;
    Rand_index = 0;
    rand_seed_table(42);
    int expected[] = {516, 924, 979, 562, 325, 340, 671, 799};
    for (int e : expected)
        EXPECT_EQ(rand_int(1000), e);
    EXPECT_EQ(Rand_index, 8);
    // 2^28 takes the word shifted right by 4, with no rejection.
    EXPECT_EQ(rand_int(268435456), (int32_t)(1278356489u >> 4));
}

TEST(Rand, SeedingDependsOnIndex)
{
    rand_state_saver keep;
    Rand_quick = 0;
    Rand_index = 0;
    rand_seed_table(7);
    int32_t a = rand_int(1 << 20);
    Rand_index = 5;
    rand_seed_table(7);
    int32_t b = rand_int(1 << 20);
    EXPECT_NE(a, b);
}

TEST(Rand, DegenerateRangesTakeNoStep)
{
    rand_state_saver keep;
    Rand_quick = 1;
    Rand_value = 99;
    for (int n : {1, 0, -5})
        EXPECT_EQ(rand_int(n), 0);
    EXPECT_EQ(rand_normal(17, 0), 17);
    EXPECT_EQ(damroll(3, 0), 3);
    EXPECT_EQ(damroll(0, 6), 0);
    EXPECT_EQ(Rand_value, 99u);
    EXPECT_EQ(maxroll(3, 0), 0);
    EXPECT_EQ(maxroll(4, 6), 24);
}

// Dice that share a draw come with the odds of a draw each: every sum as
// often as the number of ways the dice make it (seeded).
TEST(Rand, DiceSharingADrawKeepTheOddsOfADrawEach)
{
    rand_state_saver keep;
    Rand_quick = 1;
    Rand_value = 2026;
    struct dice_case {
        int num, sides;
    } cases[] = {{3, 6}, {7, 2}, {2, 100}, {5, 3}, {20, 10}, {9, 64}, {13, 100}};
    constexpr int ROLLS = 30000;
    for (const dice_case &c : cases) {
        // The ways to make each sum, die by die.
        std::vector<double> ways(1, 1.0);
        for (int d = 0; d < c.num; d++) {
            std::vector<double> next(ways.size() + (size_t)c.sides, 0.0);
            for (size_t s = 0; s < ways.size(); s++)
                for (int f = 1; f <= c.sides; f++)
                    next[s + (size_t)f] += ways[s];
            ways = next;
        }
        double all = std::pow((double)c.sides, c.num);
        std::vector<int> seen(ways.size(), 0);
        for (int n = 0; n < ROLLS; n++) {
            int32_t sum = damroll(c.num, c.sides);
            ASSERT_GE(sum, c.num);
            ASSERT_LE(sum, c.num * c.sides);
            seen[(size_t)sum]++;
        }
        for (size_t s = 0; s < ways.size(); s++) {
            double p = ways[s] / all, mean = ROLLS * p;
            EXPECT_LE(std::abs(seen[s] - mean), 5 * std::sqrt(mean * (1 - p)) + 1)
                << c.num << "d" << c.sides << " sum " << s;
        }
    }
}

// A repeated draw is rand_int itself, step for step, whatever the range.
TEST(Rand, RepeatedDrawIsRandIntStepForStep)
{
    rand_state_saver keep;
    for (uint32_t n : {2u, 3u, 100u, 12805u, 100000000u, 134217729u, 268435456u}) {
        Rand_quick = 0;
        rand_seed_table(n);
        rand_state_saver start;
        std::vector<int32_t> expected;
        for (int k = 0; k < 2000; k++)
            expected.push_back(rand_int((int32_t)n));
        uint16_t index = Rand_index;
        Rand_index = start.index;
        std::copy(start.table, start.table + RAND_DEG, Rand_table);
        repeated_draw d(n);
        for (int k = 0; k < 2000; k++)
            ASSERT_EQ((int32_t)d.draw(), expected[(size_t)k]) << n << " draw " << k;
        EXPECT_EQ(Rand_index, index) << n;
    }
}

// A table run gives the words rand_step gives, and leaves the generator
// where as many steps leave it, from any index (the wrap included).
TEST(Rand, TableRunIsRandStepStepForStep)
{
    rand_state_saver keep;
    Rand_quick = 0;
    for (uint16_t from : {0, 1, 61, 62}) {
        Rand_index = from;
        rand_seed_table(31);
        rand_state_saver start;
        std::vector<uint32_t> words;
        for (int k = 0; k < 200; k++)
            words.push_back(rand_step());
        rand_state_saver after;
        Rand_index = start.index;
        std::copy(start.table, start.table + RAND_DEG, Rand_table);
        {
            rand_table_run run;
            for (int k = 0; k < 200; k++)
                ASSERT_EQ(run.step(), words[(size_t)k]) << from << " step " << k;
        }
        EXPECT_EQ(Rand_index, after.index) << from;
        EXPECT_TRUE(std::equal(after.table, after.table + RAND_DEG, Rand_table)) << from;
    }
}

// In the table mode damroll takes the steps of the plain rule, a
// rand_int(sides^k) for each share of k dice (k as many as 2^28 holds, the
// last share the dice left), and sums those draws' digits: the same total and
// the same generator after, for dice with and without a digit table, parts
// of a power of two and not, and counts a draw serves and does not.
TEST(Rand, TableModeDiceAreTheDrawsOfThePlainRule)
{
    rand_state_saver keep;
    auto plain = [](int32_t num, int32_t sides) {
        int per_draw = 1;
        uint32_t span = (uint32_t)sides;
        while (per_draw < num && (uint64_t)span * (uint32_t)sides <= 268435456u) {
            span *= (uint32_t)sides;
            per_draw++;
        }
        int32_t sum = 0;
        for (int32_t left = num; left > 0; left -= per_draw) {
            int dice = left < per_draw ? (int)left : per_draw;
            uint32_t outcomes = 1;
            for (int k = 0; k < dice; k++)
                outcomes *= (uint32_t)sides;
            uint32_t v = (uint32_t)rand_int((int32_t)outcomes);
            for (int k = 0; k < dice; k++, v /= (uint32_t)sides)
                sum += (int32_t)(v % (uint32_t)sides) + 1;
        }
        return sum;
    };
    struct dice_case {
        int32_t num, sides;
    } cases[] = {{250, 100}, {238, 19}, {253, 173}, {200, 7}, {61, 2}, {40, 6},  {9, 10},
                 {29, 2},    {101, 3},  {64, 255}, {17, 1000}, {5, 100}, {8, 100}, {300, 5}, {150, 40}};
    Rand_quick = 0;
    for (const dice_case &c : cases) {
        Rand_index = 0;
        rand_seed_table((uint32_t)(c.num * 1000 + c.sides));
        rand_state_saver start;
        std::vector<int32_t> sums;
        for (int k = 0; k < 50; k++)
            sums.push_back(plain(c.num, c.sides));
        rand_state_saver after;
        Rand_index = start.index;
        std::copy(start.table, start.table + RAND_DEG, Rand_table);
        for (int k = 0; k < 50; k++)
            ASSERT_EQ(damroll(c.num, c.sides), sums[(size_t)k]) << c.num << "d" << c.sides << " roll " << k;
        EXPECT_EQ(Rand_index, after.index) << c.num << "d" << c.sides;
        EXPECT_TRUE(std::equal(after.table, after.table + RAND_DEG, Rand_table)) << c.num << "d" << c.sides;
    }
    // Dice of every size in turn, some of them kept in the same place
    // (17d1000 and 5d100, 250d100 and 60d90), and in the quick mode too.
    for (uint8_t quick : {0, 1}) {
        Rand_quick = quick;
        Rand_index = 0;
        Rand_value = 77;
        rand_seed_table(77);
        rand_state_saver start;
        std::vector<int32_t> sums;
        for (int k = 0; k < 10; k++) {
            for (const dice_case &c : cases)
                sums.push_back(plain(c.num, c.sides));
            sums.push_back(plain(60, 90));
        }
        rand_state_saver after;
        Rand_index = start.index;
        Rand_value = start.value;
        std::copy(start.table, start.table + RAND_DEG, Rand_table);
        size_t at = 0;
        for (int k = 0; k < 10; k++) {
            for (const dice_case &c : cases)
                ASSERT_EQ(damroll(c.num, c.sides), sums[at++]) << c.num << "d" << c.sides << " turn " << k;
            ASSERT_EQ(damroll(60, 90), sums[at++]) << "60d90 turn " << k;
        }
        EXPECT_EQ(Rand_index, after.index);
        EXPECT_EQ(Rand_value, after.value);
        EXPECT_TRUE(std::equal(after.table, after.table + RAND_DEG, Rand_table));
    }
}

// Shared draws give each value as often as a draw of its own would, and a
// value says nothing of the next, across the generator's draws too.
TEST(Rand, SharedDrawsAreEquallyLikelyAndIndependent)
{
    rand_state_saver keep;
    Rand_quick = 1;
    Rand_value = 99;
    for (uint32_t n : {2u, 3u, 7u, 100u, 127u}) {
        shared_draws d(n);
        constexpr int VALUES = 200000;
        std::vector<int> single(n, 0), pairs((size_t)n * n, 0);
        uint32_t last = d.next();
        for (int k = 0; k < VALUES; k++) {
            uint32_t v = d.next();
            ASSERT_LT(v, n);
            single[v]++;
            pairs[(size_t)last * n + v]++;
            last = v;
        }
        double p = 1.0 / n, mean = VALUES * p;
        for (uint32_t v = 0; v < n; v++)
            EXPECT_LE(std::abs(single[v] - mean), 5 * std::sqrt(mean * (1 - p)) + 1) << n << " " << v;
        double pp = p * p, pmean = VALUES * pp;
        for (size_t c = 0; c < pairs.size(); c++)
            EXPECT_LE(std::abs(pairs[c] - pmean), 5 * std::sqrt(pmean * (1 - pp)) + 1) << n << " pair " << c;
    }
    // As many values to a generator draw as n^k fits in 2^28.
    struct per_draw_case {
        uint32_t n;
        int per_draw;
    } cases[] = {{2, 28}, {100, 4}, {127, 4}, {128, 4}, {129, 3}, {12805, 2}, {16385, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(shared_draws::digits_per_draw(c.n), c.per_draw) << c.n;
}

// Values passed over leave the generator and the values after them as
// reading them one by one would, whatever the run's length against the
// values a draw serves.
TEST(Rand, SkippedSharedDrawsLeaveTheSameState)
{
    rand_state_saver keep;
    Rand_quick = 0;
    for (uint32_t n : {2u, 7u, 100u, 12805u, 20000u})
        for (int run : {0, 1, 2, 3, 5, 28, 29, 3001}) {
            Rand_index = 0;
            rand_seed_table(17 + n);
            shared_draws read(n);
            read.next();
            for (int k = 0; k < run; k++)
                read.next();
            std::vector<uint32_t> after;
            for (int k = 0; k < 40; k++)
                after.push_back(read.next());
            uint32_t table[RAND_DEG];
            std::copy(Rand_table, Rand_table + RAND_DEG, table);
            uint16_t index = Rand_index;

            Rand_index = 0;
            rand_seed_table(17 + n);
            shared_draws skipped(n);
            skipped.next();
            skipped.skip(run);
            for (int k = 0; k < 40; k++)
                ASSERT_EQ(skipped.next(), after[(size_t)k]) << n << " after " << run << ": " << k;
            EXPECT_EQ(Rand_index, index) << n << " " << run;
            EXPECT_TRUE(std::equal(table, table + RAND_DEG, Rand_table)) << n << " " << run;
        }
}

TEST(Rand, HugeRangeDoesNotDivideByZero)
{
    rand_state_saver keep;
    Rand_quick = 1;
    Rand_value = 1;
    for (int i = 0; i < 100; i++) {
        int32_t r = rand_int(2000000000);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 268435456);
    }
}

TEST(Rand, DerivedRoutinesStayInRange)
{
    rand_state_saver keep;
    Rand_quick = 1;
    Rand_value = 5;
    for (int i = 0; i < 1000; i++) {
        int32_t a = randint(6), b = rand_range(-3, 3), c = rand_spread(10, 2);
        ASSERT_TRUE(a >= 1 && a <= 6);
        ASSERT_TRUE(b >= -3 && b <= 3);
        ASSERT_TRUE(c >= 8 && c <= 12);
        ASSERT_TRUE(magik(0) == 0);
        ASSERT_TRUE(magik(100) == 1);
    }
}

TEST(Rand, NormalMakesTwoStepsAndKnownRows)
{
    rand_state_saver keep;
    EXPECT_EQ(normal_cdf_table[0], 206);
    EXPECT_EQ(normal_cdf_table[64], 22493);
    EXPECT_EQ(normal_cdf_table[255], 32767);
    for (int i = 1; i < 256; i++)
        ASSERT_LE(normal_cdf_table[i - 1], normal_cdf_table[i]);
    Rand_quick = 1;
    Rand_value = 0;
    int16_t r = rand_normal(100, 64);
    EXPECT_EQ(Rand_value, 3554416254u); // two quick steps from 0
    EXPECT_TRUE(r >= 100 - 256 && r <= 100 + 256);
}

TEST(Rand, QuickGuardRestoresMode)
{
    rand_state_saver keep;
    Rand_quick = 0;
    Rand_value = 77;
    {
        rand_quick_guard g(1234);
        EXPECT_EQ(Rand_quick, 1);
        rand_int(10);
    }
    EXPECT_EQ(Rand_quick, 0);
    EXPECT_EQ(Rand_value, 77u);
}

} // namespace
