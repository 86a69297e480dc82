#include "core/rand.h"

uint8_t Rand_quick = 1;
uint32_t Rand_value = 0;
uint32_t Rand_table[RAND_DEG];
uint16_t Rand_index = 0;

const uint8_t rand_next_index[RAND_DEG] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
    43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 0,
};

// Probability that a standard normal value lies within +-(i + 0.5) / 64 of
// zero, scaled to 32,768; never decreasing, the last entry 32,767.
const int16_t normal_cdf_table[256] = {
206, 613, 1022, 1430, 1837, 2244, 2651, 3057, 3462, 3867, 4270, 4673,
5074, 5474, 5873, 6271, 6667, 7061, 7454, 7845, 8234, 8621, 9006, 9389,
9769, 10148, 10524, 10898, 11269, 11638, 12004, 12367, 12727, 13085, 13440, 13792,
14141, 14486, 14829, 15168, 15504, 15837, 16166, 16492, 16815, 17134, 17449, 17761,
18069, 18374, 18675, 18973, 19266, 19556, 19842, 20125, 20403, 20678, 20949, 21216,
21479, 21739, 21994, 22245, 22493, 22738, 22978, 23214, 23446, 23675, 23899, 24120,
24337, 24550, 24760, 24965, 25167, 25365, 25559, 25750, 25937, 26121, 26300, 26477,
26649, 26818, 26984, 27146, 27305, 27460, 27612, 27761, 27906, 28048, 28187, 28323,
28456, 28585, 28712, 28835, 28956, 29073, 29188, 29300, 29409, 29515, 29619, 29720,
29818, 29914, 30007, 30098, 30187, 30273, 30356, 30437, 30516, 30593, 30668, 30740,
30811, 30879, 30946, 31010, 31073, 31133, 31192, 31249, 31304, 31358, 31410, 31460,
31509, 31556, 31602, 31646, 31689, 31730, 31770, 31809, 31846, 31882, 31917, 31950,
31983, 32014, 32045, 32074, 32102, 32129, 32155, 32181, 32205, 32228, 32251, 32273,
32294, 32314, 32333, 32352, 32370, 32387, 32404, 32420, 32435, 32450, 32464, 32477,
32491, 32503, 32515, 32527, 32538, 32548, 32558, 32568, 32577, 32586, 32595, 32603,
32611, 32618, 32625, 32632, 32639, 32645, 32651, 32657, 32662, 32667, 32672, 32677,
32682, 32686, 32690, 32694, 32698, 32702, 32705, 32708, 32711, 32714, 32717, 32720,
32722, 32725, 32727, 32729, 32731, 32733, 32735, 32737, 32739, 32740, 32742, 32743,
32744, 32746, 32747, 32748, 32749, 32750, 32751, 32752, 32753, 32754, 32755, 32756,
32756, 32757, 32758, 32758, 32759, 32759, 32760, 32760, 32761, 32761, 32762, 32762,
32762, 32763, 32763, 32763, 32764, 32764, 32764, 32764, 32765, 32765, 32765, 32765,
32765, 32766, 32766, 32767
};

void rand_seed_table(uint32_t seed)
{
    Rand_table[0] = seed;
    for (int i = 1; i < RAND_DEG; i++)
        Rand_table[i] = Rand_table[i - 1] * 1103515245u + 12345u;
    // Ten table steps per word, from wherever the index stands.
    uint8_t quick = Rand_quick;
    Rand_quick = 0;
    for (int i = 0; i < RAND_DEG * 10; i++)
        rand_step();
    Rand_quick = quick;
}

int16_t rand_normal(int16_t mean, int32_t deviation)
{
    if (deviation <= 0)
        return mean;
    int32_t t = rand_int(32768);
    int low = 0, high = 256;
    while (low < high) {
        int mid = (low + high) / 2;
        if (normal_cdf_table[mid] < t)
            low = mid + 1;
        else
            high = mid;
    }
    int16_t offset = (int16_t)((int64_t)deviation * low / 64);
    if (rand_int(100) < 50)
        return (int16_t)(mean - offset);
    return (int16_t)(mean + offset);
}

// The sums of the digits of every number below sides^digits (at most
// 10,000) for each die of 2 to 100 sides, made when first needed: one
// look-up adds several dice of a shared draw.
constexpr int DIGIT_SUM_SIDES = 100;
constexpr uint32_t DIGIT_SUM_SPAN = 10000;
struct digit_sum_table {
    uint32_t span;
    int digits;
    uint8_t sum[DIGIT_SUM_SPAN];
};

static const digit_sum_table *digit_sums(int32_t sides)
{
    static digit_sum_table tables[DIGIT_SUM_SIDES + 1];
    digit_sum_table *t = &tables[sides];
    if (t->digits)
        return t;
    t->span = 1;
    while (t->span * (uint32_t)sides <= DIGIT_SUM_SPAN) {
        t->span *= (uint32_t)sides;
        t->digits++;
    }
    for (uint32_t v = 0; v < t->span; v++)
        t->sum[v] = (uint8_t)(v % (uint32_t)sides + (v >= (uint32_t)sides ? t->sum[v / (uint32_t)sides] : 0));
    return t;
}

// The dice a draw v (below sides^dice) stands for: its digits base sides,
// each one less than its die, summed.
struct dice_digits {
    uint32_t sides;
    const digit_sum_table *table;   // null for dice of more sides
    fast_divisor die, span;
    explicit dice_digits(uint32_t s)
        : sides(s), table(s <= (uint32_t)DIGIT_SUM_SIDES ? digit_sums((int32_t)s) : nullptr), die(s),
          span(table ? table->span : 2)
    {
    }
    int32_t sum(uint32_t v, int dice) const
    {
        int32_t total = dice;
        if (table) {
            for (int k = 0; k < dice; k += table->digits) {
                uint32_t q = span.quotient(v);
                total += table->sum[v - q * table->span];
                v = q;
            }
            return total;
        }
        for (int k = 0; k < dice; k++) {
            uint32_t q = die.quotient(v);
            total += (int32_t)(v - q * sides);
            v = q;
        }
        return total;
    }
};

// The full draws of a damroll through a table run: a step's top 28 bits x
// are taken when below limit, and quotient(x) gives the draw, whose digits
// digit_sum adds.
template <class Quotient, class DigitSum>
static int32_t full_dice_draws(rand_table_run &run, int32_t full, uint32_t limit, Quotient quotient,
                               DigitSum digit_sum)
{
    int32_t sum = 0;
    for (int32_t f = 0; f < full; f++) {
        uint32_t x;
        do
            x = run.step() >> 4;
        while (x >= limit);
        sum += digit_sum(quotient(x));
    }
    return sum;
}

template <class Quotient>
static int32_t full_dice_draws(rand_table_run &run, int32_t full, uint32_t limit, Quotient quotient,
                               int per_draw, const dice_digits &digits)
{
    const digit_sum_table *t = digits.table;
    if (t && per_draw > t->digits && per_draw <= 3 * t->digits) {
        const uint8_t *sums = t->sum;
        const uint32_t span = t->span;
        const fast_divisor by_span = digits.span;
        if (per_draw <= 2 * t->digits) {
            // Two look-ups a draw: the low digits and the rest, which lie
            // below the table's span.
            return full_dice_draws(run, full, limit, quotient, [=](uint32_t v) {
                uint32_t q = by_span.quotient(v);
                return (int32_t)sums[v - q * span] + (int32_t)sums[q];
            }) + full * per_draw;
        }
        // Three: the low digits, the next and the rest.
        return full_dice_draws(run, full, limit, quotient, [=](uint32_t v) {
            uint32_t q = by_span.quotient(v);
            uint32_t r = by_span.quotient(q);
            return (int32_t)sums[v - q * span] + (int32_t)sums[q - r * span] + (int32_t)sums[r];
        }) + full * per_draw;
    }
    return full_dice_draws(run, full, limit, quotient,
                           [&](uint32_t v) { return digits.sum(v, per_draw); });
}

// The dice left over after the full draws, fewer than a draw serves: one
// draw of sides^dice outcomes, its digits in base sides.
static int32_t leftover_dice(int dice, int32_t sides, const dice_digits &digits)
{
    uint32_t outcomes = 1;
    for (int k = 0; k < dice; k++)
        outcomes *= (uint32_t)sides;
    return digits.sum((uint32_t)rand_int((int32_t)outcomes), dice);
}

// What damroll works out for one count and size of dice before its draws:
// how many dice a draw serves (per_draw, span = sides^per_draw outcomes),
// the digits' tables and divisions, and for the table mode the part of 2^28
// a draw's outcome takes (m, a shift when it is a power of two, else its
// division) and the steps it takes (below limit). A pure function of the
// two numbers: kept for the dice asked last, so that a pack of one race's
// monsters makes its divisions once.
struct damroll_plan {
    int32_t num, sides;
    int per_draw;
    uint32_t span;
    dice_digits digits;
    uint32_t m, limit;
    int shift;   // log2 m when m is a power of two, else -1
    fast_divisor part;
    explicit damroll_plan(int32_t n = 1, int32_t s = 2)
        : num(n), sides(s), per_draw(dice_per_draw(n, s)), span(power(s, per_draw)), digits((uint32_t)s),
          m(268435456u / span), limit(span * m), shift((m & (m - 1)) == 0 ? __builtin_ctz(m) : -1),
          part(m > 1 ? m : 2)
    {
    }
    // As many dice as one draw can serve share it: a draw of sides^k
    // outcomes is k independent dice, its digits in base sides.
    static int dice_per_draw(int32_t num, int32_t sides)
    {
        int per_draw = 1;
        uint64_t span = (uint32_t)sides;
        while (per_draw < num && span * (uint32_t)sides <= 268435456u) {
            span *= (uint32_t)sides;
            per_draw++;
        }
        return per_draw;
    }
    static uint32_t power(int32_t sides, int k)
    {
        uint32_t v = 1;
        for (int i = 0; i < k; i++)
            v *= (uint32_t)sides;
        return v;
    }
};

// The plan for num dice of sides sides (2 or more each), made when a kept
// one does not match.
static const damroll_plan &plan_of_dice(int32_t num, int32_t sides)
{
    constexpr unsigned KEPT_PLANS = 64;
    static damroll_plan kept[KEPT_PLANS];
    damroll_plan &p = kept[((uint32_t)num * 37u + (uint32_t)sides) % KEPT_PLANS];
    if (p.num != num || p.sides != sides)
        p = damroll_plan(num, sides);
    return p;
}

// damroll's many draws of the full span in the table mode: the same steps
// and values as rand_int(span) would take, the generator held in registers.
// A step's top 28 bits x give x / m with m = 2^28 / span, which is below
// span exactly when x is below span * m, so the test needs no division; the
// dice left over (fewer than a draw serves) take a draw of their own last.
static int32_t damroll_table_run(const damroll_plan &p)
{
    int32_t full = p.num / p.per_draw;
    int32_t rest = p.num - full * p.per_draw;
    int32_t sum = 0;
    {
        rand_table_run run;
        if (p.shift >= 0) {
            // A part of a power of two: the quotient is a shift.
            const int shift = p.shift;
            sum = full_dice_draws(run, full, p.limit, [=](uint32_t x) { return x >> shift; },
                                  p.per_draw, p.digits);
        } else {
            const fast_divisor part = p.part;
            sum = full_dice_draws(run, full, p.limit, [&](uint32_t x) { return part.quotient(x); },
                                  p.per_draw, p.digits);
        }
    }
    if (rest)
        sum += leftover_dice(rest, p.sides, p.digits);
    return sum;
}

int32_t damroll(int32_t num, int32_t sides)
{
    if (sides <= 1)
        return num > 0 ? num : 0;
    if (num <= 0)
        return 0;
    const damroll_plan &p = plan_of_dice(num, sides);
    if (num <= p.per_draw) {
        // One draw serves every die.
        return p.digits.sum((uint32_t)rand_int((int32_t)p.span), num);
    }
    if (!Rand_quick)
        return damroll_table_run(p);
    // Many draws of the full span: the divisions are made ready once.
    const repeated_draw full(p.span);
    int32_t sum = 0;
    for (int32_t left = num; left > 0; left -= p.per_draw) {
        int dice = left < p.per_draw ? (int)left : p.per_draw;
        sum += dice < p.per_draw ? leftover_dice(dice, sides, p.digits) : p.digits.sum(full.draw(), dice);
    }
    return sum;
}

int32_t maxroll(int32_t num, int32_t sides)
{
    return (int32_t)((int64_t)num * sides);
}

int32_t randint(int32_t n)
{
    return rand_int(n) + 1;
}

int32_t rand_range(int32_t a, int32_t b)
{
    return a + rand_int((int32_t)((int64_t)b - a + 1));
}

int32_t rand_spread(int32_t a, int32_t d)
{
    return a + rand_int((int32_t)(2 * (int64_t)d + 1)) - d;
}

int32_t magik(int32_t p)
{
    return rand_int(100) < p ? 1 : 0;
}

rand_quick_guard::rand_quick_guard(uint32_t seed) : saved_quick(Rand_quick), saved_value(Rand_value)
{
    Rand_quick = 1;
    Rand_value = seed;
}

rand_quick_guard::~rand_quick_guard()
{
    Rand_quick = saved_quick;
    Rand_value = saved_value;
}
