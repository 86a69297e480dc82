// The process-wide random number generator: a 63-word additive table for
// ordinary play and a one-word linear congruential "quick" mode for everything
// that must come out the same from the same seed. Bit-exact by design.
#pragma once

#include "core/coverage.h"

#include <cstdint>

constexpr int RAND_DEG = 63;

extern uint8_t Rand_quick;
extern uint32_t Rand_value;
extern uint32_t Rand_table[RAND_DEG];
extern uint16_t Rand_index;
extern const int16_t normal_cdf_table[256];
// The index after each index of the table (the last wraps to the first): a
// look-up where the step would otherwise add, compare and choose.
extern const uint8_t rand_next_index[RAND_DEG];

void rand_seed_table(uint32_t seed);

// One step of the generator: the next quick value, or the next word of the
// table (each word adds its predecessor).
NO_COVERAGE inline uint32_t rand_step()
{
    if (Rand_quick) {
        Rand_value = Rand_value * 1103515245u + 12345u;
        return Rand_value;
    }
    uint16_t i = Rand_index;
    uint16_t j = rand_next_index[i];
    Rand_table[j] += Rand_table[i];
    Rand_index = j;
    return Rand_table[j];
}

// A run of table steps (Rand_quick clear) that keeps the index and the last
// word in registers rather than reading and writing them through the globals
// at every step: the same words in the same order as rand_step, the index
// written back when the run goes. No other draw may come while it lives.
struct rand_table_run {
    uint32_t index;
    uint32_t last;   // Rand_table[index], the word the previous step gave
    rand_table_run() : index(Rand_index), last(Rand_table[Rand_index]) {}
    ~rand_table_run() { Rand_index = (uint16_t)index; }
    rand_table_run(const rand_table_run &) = delete;
    rand_table_run &operator=(const rand_table_run &) = delete;
    uint32_t step()
    {
        index = index + 1 == (uint32_t)RAND_DEG ? 0 : index + 1;
        last += Rand_table[index];
        Rand_table[index] = last;
        return last;
    }
    // rand_int(n) through the run: the same steps and value.
    int32_t below(int32_t n);
};

// 0 to n - 1, each equally likely, from the steps `step` gives; 0 for n of 1
// or less. The top 28 bits of a step are cut into n equal parts and a step
// beyond the last part is made again.
template <class Step> inline int32_t rand_below(int32_t n, Step step)
{
    if (n <= 1)
        return 0;
    // Beyond 2^28 the divisor would be 0; the largest range the generator
    // can serve uniformly is 2^28.
    if (n > 268435456)
        n = 268435456;
    uint32_t m = 268435456u / (uint32_t)n;
    uint32_t r;
    do {
        r = (step() >> 4) / m;
    } while (r >= (uint32_t)n);
    return (int32_t)r;
}

// 0 to n - 1, each equally likely; 0 for n of 1 or less. Here, in line, so
// that the many draws with a fixed n divide by a constant.
inline int32_t rand_int(int32_t n)
{
    return rand_below(n, [] { return rand_step(); });
}

inline int32_t rand_table_run::below(int32_t n)
{
    return rand_below(n, [this] { return step(); });
}
// Division of 32-bit values by a divisor of 2 or more through one multiply:
// the quotient is exact for every 32-bit value.
struct fast_divisor {
    uint32_t d;
    uint64_t magic;
    explicit fast_divisor(uint32_t divisor) : d(divisor), magic(UINT64_MAX / divisor + 1) {}
    uint32_t quotient(uint32_t v) const
    {
        return (uint32_t)(((unsigned __int128)magic * v) >> 64);
    }
};

// rand_int(n) for many draws of one n (2 to 2^28), its divisions made once:
// the same values from the same steps.
struct repeated_draw {
    uint32_t n;
    bool whole;   // one part a value: the top 28 bits themselves
    fast_divisor part;
    explicit repeated_draw(uint32_t outcomes)
        : n(outcomes), whole(268435456u / outcomes == 1),
          part(268435456u / outcomes > 1 ? 268435456u / outcomes : 2)
    {
    }
    // A value from the steps `step` gives.
    template <class Step> uint32_t draw_by(Step step) const
    {
        uint32_t r;
        do {
            r = whole ? step() >> 4 : part.quotient(step() >> 4);
        } while (r >= n);
        return r;
    }
    uint32_t draw() const { return draw_by([] { return rand_step(); }); }
    // The same draw through a table run.
    uint32_t draw(rand_table_run &run) const { return draw_by([&run] { return run.step(); }); }
};

// Values 0 to n - 1 (n of 2 or more), each as likely as a rand_int(n) of its
// own and independent of every other draw: the digits, base n, of one draw
// of n^k outcomes with n^k within 2^28, taken in turn. Digits left unused
// when the object goes are simply never looked at, so no state outlives it.
struct shared_draws {
    fast_divisor base;
    int per_draw;
    repeated_draw full;
    uint32_t digits = 0;
    int left = 0;
    explicit shared_draws(uint32_t n) : base(n), per_draw(digits_per_draw(n)), full(span(n, per_draw)) {}
    uint32_t next()
    {
        if (!left) {
            digits = full.draw();
            left = per_draw;
        }
        return take_digit();
    }
    // The same value through a table run.
    uint32_t next(rand_table_run &run)
    {
        if (!left) {
            digits = full.draw(run);
            left = per_draw;
        }
        return take_digit();
    }
    uint32_t take_digit()
    {
        left--;
        uint32_t q = base.quotient(digits);
        uint32_t digit = digits - q * base.d;
        digits = q;
        return digit;
    }
    // n values passed over unread: the generator and the values after them
    // are as n calls of next() leave them, the unread digits never decoded.
    void skip(int n)
    {
        while (n > 0) {
            if (!left) {
                digits = full.draw();
                left = per_draw;
            }
            if (n >= left) {
                n -= left;
                left = 0;
                continue;
            }
            for (; n > 0; n--, left--)
                digits = base.quotient(digits);
        }
    }
    static int digits_per_draw(uint32_t n)
    {
        int k = 1;
        for (uint64_t s = n; s * n <= 268435456u; s *= n)
            k++;
        return k;
    }
    static uint32_t span(uint32_t n, int k)
    {
        uint32_t s = 1;
        for (int i = 0; i < k; i++)
            s *= n;
        return s;
    }
};

int16_t rand_normal(int16_t mean, int32_t deviation);
int32_t damroll(int32_t num, int32_t sides);
int32_t maxroll(int32_t num, int32_t sides);

int32_t randint(int32_t n);
int32_t rand_range(int32_t a, int32_t b);
int32_t rand_spread(int32_t a, int32_t d);
int32_t magik(int32_t p);

// Switches to quick mode seeded with `seed` for the life of the guard and puts
// back the previous mode and quick state when it goes out of scope, so seeded
// generation never disturbs the table sequence.
struct rand_quick_guard {
    uint8_t saved_quick;
    uint32_t saved_value;
    explicit rand_quick_guard(uint32_t seed);
    ~rand_quick_guard();
    rand_quick_guard(const rand_quick_guard &) = delete;
    rand_quick_guard &operator=(const rand_quick_guard &) = delete;
};
